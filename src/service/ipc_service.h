#pragma once

#include "core/log/log_gate.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWebSocket;
class QWebSocketServer;
class QWebSocketCorsAuthenticator;

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::service {

// The host link: a WebSocket server on 127.0.0.1 through which the web front-end drives the
// program with method frames {"method", "params"} and hears of its events through event frames
// {"event", "data"}. One client at a time, of this user, and no page of any origin unless
// allowed. Hostile clients are bounded: an oversized frame closes the connection before it is
// read, and a client that lets its replies pile up is dropped.
class ipc_service : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 38400;
    // Far above any settings or minutes text the front-end sends.
    static constexpr int kMaxFrameChars = 8 * 1024 * 1024;
    // That many characters in UTF-8, at most.
    static constexpr quint64 kMaxFrameBytes = 3ull * kMaxFrameChars;
    // Replies waiting for a client that does not read; past it the client is dropped.
    static constexpr qint64 kMaxQueuedBytes = 32 * 1024 * 1024;

    static ipc_service* instance();
    ~ipc_service() override;

    // The port: VELORIN_HOST_LINK_PORT, else the default.
    static quint16 port();
    // False when the port cannot be bound.
    bool listen();

    void send_text_message(const QString& text);
    bool has_client() const { return !m_client.isNull(); }

    void raise_login_succeeded();
    void raise_login_failed(int code, const QString& msg);
    void raise_enter_mediaboard_succeeded(const QString& topicId);
    void raise_enter_mediaboard_failed(const QString& topicId);
    void raise_leave_mediaboard(const QString& topicId);
    void raise_switch_mediaboard(const QString& superId, const QString& hostId);

signals:
    void meeting_minutes_msg_received(QJsonObject data);
    // A front-end connected: what the host relayed while none was connected is lost.
    void client_connected();

public slots:
    void on_new_connection();
    void process_message(QString message);
    void socket_disconnected();

private:
    ipc_service();
    void send_event(const QString& event, const QJsonValue& data);
    // Sends the file text as the event's data and logs the frame.
    void send_loaded(const QString& event, const QString& text);
    // A save method's file was not written (the front-end would otherwise take it as saved).
    void raise_save_failed(const QString& method, const QString& reason);
    void check_origin(QWebSocketCorsAuthenticator* authenticator);
    bool is_own_user(QWebSocket* socket) const;
    void dispatch(const QString& method, const QJsonValue& params);
    // Logs a refused frame, as far as the bound on such lines lets it.
    void log_dropped(const QString& why);

    QWebSocketServer* m_server;
    QPointer<QWebSocket> m_client;
    std::shared_ptr<util::logger> m_logger;
    VLCore::Log::LogGate m_droppedLog;
};

}  // namespace mardusk::velorin::service
