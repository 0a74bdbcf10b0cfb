#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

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
    // Opens the board window in front of every other, unless one is open. The window is made at
    // once, hidden; its native window, its canvas's GL context and its showing follow in steps of
    // their own, each back through the event loop, so that the front-end's calls are answered
    // meanwhile.
    void open_window();
    // Runs `then` once the open board window is on the screen, with true, or as it closes before
    // it showed, with false: at once when it shows already, never when none is open.
    void when_shown(std::function<void(bool shown)> then);
    // Closes the board window; without notice it neither leaves the board nor tells the
    // front-end.
    void close_window(bool notify);
    // The closing board window lets go of itself, first thing; another window changes nothing.
    void clear(const QWidget* closing);

private:
    using opening_step = std::function<void(nativelayer_window*)>;

    rootwidget();
    // Runs the steps from the next on, each after a turn of the event loop, while the window is
    // the open one.
    void run_steps(QPointer<nativelayer_window> opened,
                   std::shared_ptr<const std::vector<opening_step>> steps, size_t next = 0);
    void show_window(nativelayer_window* opened);

    QPointer<nativelayer_window> m_window;
    bool m_shown = false;
    // What waits for the open window to show.
    std::vector<std::function<void(bool)>> m_whenShown;
};

}  // namespace mardusk::velorin::widget
