#pragma once

#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace mardusk::velorin::service {
class whiteboardsvc;
}

namespace mardusk::velorin::view {

// The overlay that picks the board's colour scheme: background and ink colour together.
class settings_theme_view : public QWidget {
    Q_OBJECT
public:
    enum scheme { green_scheme = 0, light_scheme = 1, dark_scheme = 2 };

    explicit settings_theme_view(QWidget* parent, service::whiteboardsvc* board = nullptr);

    QButtonGroup* schemes() const { return m_schemes; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply(int scheme);

    service::whiteboardsvc* m_board;
    QButtonGroup* m_schemes;
    QPushButton* m_dark;
    QPushButton* m_light;
    QPushButton* m_green;
};

}  // namespace mardusk::velorin::view
