#pragma once

#include <QPointer>
#include <QWidget>

namespace mardusk::velorin::widget {

class nativelayer_window;

// The hidden main window's central widget: it holds the host command handlers and remembers the
// one open board window.
class rootwidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumSide = 300;
    static constexpr int kWindowWidth = 990;
    static constexpr int kWindowHeight = 660;

    static rootwidget* instance();

    // The open board window, or null.
    QWidget* window() const;
    // Opens the board window in front of every other, unless one is open.
    void open_window();
    // Closes the board window; without notice it neither leaves the board nor tells the
    // front-end.
    void close_window(bool notify);
    // The closing board window lets go of itself; another window changes nothing.
    void clear(const QWidget* closing);

private:
    rootwidget();

    QPointer<nativelayer_window> m_window;
};

}  // namespace mardusk::velorin::widget
