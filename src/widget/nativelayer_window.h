#pragma once

#include "platform/speaker_switch.h"
#include "service/whiteboardsvc.h"
#include "util/clock.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::widget {

class mediaboardwidget;

// The board's top-level window. Its title names the meeting and the time since the meeting
// opened; closing it by its title-bar button leaves the board and tells the front-end, and gives
// back the loudspeaker muted in it.
class nativelayer_window : public QMainWindow {
    Q_OBJECT
public:
    explicit nativelayer_window(service::whiteboardsvc* board = service::whiteboardsvc::instance(),
                                util::ms_clock clock = util::system_ms,
                                util::speaker_switch& speaker = util::platform_speaker_switch());
    ~nativelayer_window() override;

    // Whether closing leaves the board and tells the front-end; set until a failed entry.
    void set_notify(bool notify) { m_notify = notify; }
    mediaboardwidget* board_widget() const { return m_boardWidget; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void on_join_room();
    void start_clock();
    void update_title();

    std::shared_ptr<util::logger> m_logger;
    bool m_notify = true;
    QString m_titleText;
    util::ms_clock m_clock;
    util::speaker_switch& m_speaker;
    QTimer m_clockTimer;
    mediaboardwidget* m_boardWidget;
    QWidget* m_overlay;
};

}  // namespace mardusk::velorin::widget
