/*
 * Passes the meeting's notices for one account from the service's WebSocket to the program at the
 * host link. open() stores the account and starts connecting; once connected, the account is
 * registered, and notices that name a method are sent on unchanged.
 */
#include "meeting_events_relay.h"

#include "host_link_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace velorin_tools {

meeting_events_relay::meeting_events_relay(host_link_client& link) : m_link(link) {
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        m_socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonObject{{"command", "meeting_front_end"},
                                                        {"params", QJsonArray{m_account}}})
                                  .toJson(QJsonDocument::Compact)));
    });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        const QJsonObject frame =
            QJsonDocument::fromJson(text.toUtf8()).object().value("meetingNotice").toObject();
        // Text that is not JSON or has no meetingNotice gives an empty object here and is dropped.
        if (frame.value("method").isString()) m_link.send(frame);
    });
}

void meeting_events_relay::open(const QString& accountId) {
    QUrl url(qEnvironmentVariable("VELORIN_WEB_SERVICE"));
    if (!url.isValid() || url.host().isEmpty()) return;
    m_account = accountId;
    url.setScheme(url.scheme() == "https" ? "wss" : "ws");
    url.setPath("/websocket");
    m_socket.open(url);
}

}  // namespace velorin_tools
