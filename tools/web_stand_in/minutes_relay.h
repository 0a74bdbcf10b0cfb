#pragma once

#include <QJsonObject>
#include <QObject>
#include <QWebSocket>

namespace velorin_tools {

class host_link_client;

// What the real front-end does for the meeting minutes: hands every minutes command of its
// program to the meeting service, and every notice the service sends about the others' edits
// to its program as "handle_meetingminutes_msg". The service is the stand-in at
// VELORIN_WEB_SERVICE, reached over its WebSocket as a front-end.
class minutes_relay : public QObject {
    Q_OBJECT
public:
    // Relays between the program at the link and the service.
    explicit minutes_relay(host_link_client& link);

    void open();

private:
    // The "data" of an "on_meeting_minutes_command" event.
    void forward(const QJsonObject& command);

    host_link_client& m_link;
    QWebSocket m_socket;
};

}  // namespace velorin_tools
