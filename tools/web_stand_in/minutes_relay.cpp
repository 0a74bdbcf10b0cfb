/*
 * Relays meeting minutes both ways between the program at the host link and the service's
 * WebSocket. Minutes commands are picked out of the link's events and forwarded; notices from the
 * service go back as method frames. The link is held by reference and must outlive the relay.
 */
#include "minutes_relay.h"

#include "host_link_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace velorin_tools {

namespace {

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

minutes_relay::minutes_relay(host_link_client& link) : m_link(link) {
    connect(&link, &host_link_client::event_received, this, [this](const QJsonObject& frame) {
        if (frame.value("event").toString() == "on_meeting_minutes_command")
            forward(frame.value("data").toObject());
    });
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        // Announces this connection as a front-end as soon as it is up, ahead of the commands
        // forwarded on it.
        m_socket.sendTextMessage(compact({{"command", "front_end"}, {"params", QJsonArray()}}));
    });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        const QJsonObject notice =
            QJsonDocument::fromJson(text.toUtf8()).object().value("minutesNotice").toObject();
        // Other messages of the service carry no minutesNotice and must not reach the program as
        // empty notices.
        if (notice.isEmpty()) return;
        m_link.send({{"method", "handle_meetingminutes_msg"}, {"params", notice}});
    });
}

void minutes_relay::open() {
    QUrl url(qEnvironmentVariable("VELORIN_WEB_SERVICE"));
    // Without a usable service address the socket is never opened, and forward() reports each
    // command as lost.
    if (!url.isValid() || url.host().isEmpty()) return;
    url.setScheme(url.scheme() == "https" ? "wss" : "ws");
    url.setPath("/websocket");
    m_socket.open(url);
}

// Nothing is queued: a command that comes before the service is connected is reported and not sent
// later.
void minutes_relay::forward(const QJsonObject& command) {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        print_line("minutes command lost: the meeting service is not connected");
        return;
    }
    m_socket.sendTextMessage(
        compact({{"command", "minutes_command"}, {"params", QJsonArray{command}}}));
}

}  // namespace velorin_tools
