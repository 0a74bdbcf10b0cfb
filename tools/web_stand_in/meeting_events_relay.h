#pragma once

#include <QObject>
#include <QString>
#include <QWebSocket>

namespace velorin_tools {

class host_link_client;

// What the real front-end does with the meeting's events: the meeting service tells it, for its
// account, of newcomers, the permission mode, requests to speak and new roles, and it hands each
// to its program as the host method the service named. The service is the stand-in at
// VELORIN_WEB_SERVICE, reached over its WebSocket.
class meeting_events_relay : public QObject {
    Q_OBJECT
public:
    explicit meeting_events_relay(host_link_client& link);

    // Listens for the account's events from now on.
    void open(const QString& accountId);

private:
    host_link_client& m_link;
    QWebSocket m_socket;
    QString m_account;
};

}  // namespace velorin_tools
