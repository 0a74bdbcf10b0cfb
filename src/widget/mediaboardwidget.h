#pragma once

#include "service/whiteboardsvc.h"
#include "util/clock.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::widget {

class glcanvaswrapper;
class MeetWindow;

// The board window's content: the meeting window around the canvas wrapper, and over it the
// banner that tells of a lost connection while the board service logs in again. Switches boards
// on an accepted invitation and leaves the board when the local user is removed from the meeting.
class mediaboardwidget : public QWidget {
    Q_OBJECT
public:
    static constexpr char kReconnectingText[] = "与服务器的连接已中断，重连中......";

    explicit mediaboardwidget(QWidget* parent = nullptr,
                              service::whiteboardsvc* board = service::whiteboardsvc::instance(),
                              util::ms_clock clock = util::system_ms);

    glcanvaswrapper* canvas_wrapper() const { return m_wrapper; }
    QLabel* reconnect_banner() const { return m_banner; }
    MeetWindow* meet_window() const { return m_meetWindow; }

public slots:
    void init();
    void handle_invite_msg(QString msg, QString superid, QString hostid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void handle_kickedout(const QString& userid);

    std::shared_ptr<util::logger> m_logger;
    glcanvaswrapper* m_wrapper;
    QLabel* m_banner = nullptr;
    MeetWindow* m_meetWindow = nullptr;
};

}  // namespace mardusk::velorin::widget
