/*
 * Serves one front-end over a WebSocket on the loopback address, taking JSON method calls and
 * sending JSON events. A connection passes the origin check during its handshake, then the user
 * check, then the test that no other client is held. Each frame is checked for size, nesting and
 * syntax before dispatch finds its method in a table and runs the handler. Replies and raised
 * events leave through send_event and send_text_message. m_client ties the two directions
 * together: it is null while no client is held, and events raised then are dropped.
 */
#include "service/ipc_service.h"

#include "app/status_file.h"
#include "core/json_parse.h"
#include "platform/process.h"
#include "util/application_quit.h"
#include "util/logger.h"
#include "util/server_settings.h"
#include "util/settings_files.h"
#include "widget/native_layer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <unistd.h>
#include <functional>

namespace mardusk::velorin::service {

namespace {

// One entry of dispatch's table. The handler gets the service as an argument instead of capturing
// it, so the table can be static.
struct method_row {
    const char* name;
    // The method's "params" is a text (else an object, or nothing).
    bool text_params;
    // Params that are absent or of another type turn into an empty object under toObject(), so a
    // handler can be called with no fields at all.
    std::function<void(ipc_service*, const QJsonValue&)> run;
};

// The front-end is a native program and sends no Origin; every client that names one is a page
// of some kind (a web page, a sandboxed frame's "null", a local file, an extension) and is
// served only when the installation allows that origin.
bool is_allowed_origin(const QString& origin) {
    if (origin.isEmpty()) return true;
    // Whole texts are compared, ignoring only case, so an entry with a trailing slash does not
    // match an origin sent without one.
    for (const QString& allowed : util::load_server_settings().host_link_origins)
        if (origin.compare(allowed, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

ipc_service* ipc_service::instance() {
    static ipc_service service;
    return &service;
}

ipc_service::ipc_service()
    : m_server(new QWebSocketServer("ipc server", QWebSocketServer::NonSecureMode, this)),
      m_logger(util::logger::make("ipc_service")) {
    // Connected before listen() can be called, because Qt accepts an origin when nobody answers
    // this signal.
    connect(m_server, &QWebSocketServer::originAuthenticationRequired, this,
            &ipc_service::check_origin);
}

ipc_service::~ipc_service() {
    m_server->close();
}

// The environment variable counts only as a whole number from 1 to 65535: "8123" gives 8123, while
// "0", "70000", "abc" or no value give the default port.
quint16 ipc_service::port() {
    bool ok = false;
    const uint configured = qEnvironmentVariable("VELORIN_HOST_LINK_PORT").toUInt(&ok);
    return ok && configured > 0 && configured <= 0xffff ? static_cast<quint16>(configured)
                                                        : kDefaultPort;
}

bool ipc_service::listen() {
    // Binding to the loopback address keeps the service off the network. On false nothing has been
    // connected, and the caller has to deal with a port that could not be taken.
    if (!m_server->listen(QHostAddress::LocalHost, port())) return false;
    m_logger->debug("ipc server listening on 127.0.0.1:" + QString::number(port()));
    // Connecting after listen() loses no client, since new connections are announced from the
    // event loop, which runs only after this method returns.
    connect(m_server, &QWebSocketServer::newConnection, this, &ipc_service::on_new_connection);
    return true;
}

void ipc_service::check_origin(QWebSocketCorsAuthenticator* authenticator) {
    const QString origin = authenticator->origin();
    const bool allowed = is_allowed_origin(origin);
    // The client chooses the origin text, so no more than 200 characters of it go into the log.
    if (!allowed) m_logger->warn("refused host link client from origin " + origin.left(200));
    authenticator->setAllowed(allowed);
}

// The owner is looked up by the connection's two ports, the client's first and then the server's,
// and must be the user this process runs as.
bool ipc_service::is_own_user(QWebSocket* socket) const {
    return util::loopback_socket_owner(socket->peerPort(), m_server->serverPort()) ==
           static_cast<long>(getuid());
}

void ipc_service::on_new_connection() {
    // Takes every waiting connection, as one signal may find several. A refused socket is deleted
    // explicitly; as a child of the server it would otherwise stay until the server goes.
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        // Comes before the test for a held client, so a process of another user is not told that a
        // client is already connected.
        if (!is_own_user(socket)) {
            m_logger->warn("refused host link client of another user");
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        // The first client keeps its place. A later one is told why by an event and is then closed
        // normally, without disturbing the first.
        if (m_client) {
            m_logger->debug("ignore new ipc client, only accept one client!");
            socket->sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"event", "on_duplicated_client"}, {"data", ""}})
                    .toJson(QJsonDocument::Indented)));
            socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
            socket->deleteLater();
            continue;
        }
        // Set before the first frame is read: a larger one closes the connection as soon as its
        // header is read, before its body is held anywhere.
        socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
        // Set before the signals are connected, because process_message drops frames from any
        // socket that is not m_client.
        m_client = socket;
        socket->setParent(this);
        m_logger->debug(
            QString("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()) +
            " connected!");
        connect(socket, &QWebSocket::textMessageReceived, this, &ipc_service::process_message);
        connect(socket, &QWebSocket::disconnected, this, &ipc_service::socket_disconnected);
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                [this, socket] { m_logger->debug("websocket error: " + socket->errorString()); });
        // Emitted last, so a listener may send events to the new client at once.
        emit client_connected();
    }
}

// Only an accepted client is connected to this slot, so the end of a refused socket does not touch
// the status file or m_client.
void ipc_service::socket_disconnected() {
    m_logger->debug("connection disconnected!");
    if (!m_client) return;
    app::write_status_file(app::own_status(false));
    // Deleted later because this slot runs inside a signal of that very socket. Clearing the
    // pointer then makes room for the next client.
    m_client->deleteLater();
    m_client = nullptr;
}

// The gate decides whether a line is written at all, so a client sending bad frames without pause
// cannot fill the log. Its note is added to the reason.
void ipc_service::log_dropped(const QString& why) {
    if (const auto note = m_droppedLog.admit()) m_logger->warn(why + QString::fromStdString(*note));
}

void ipc_service::process_message(QString message) {
    // A client that was just dropped may still have frames on their way in.
    if (auto* socket = qobject_cast<QWebSocket*>(sender());
        socket && (socket != m_client || socket->state() != QAbstractSocket::ConnectedState))
        return;
    // Tested before the conversion to UTF-8, so an oversized text is not copied first. The length
    // counts UTF-16 units, not bytes.
    if (message.size() > kMaxFrameChars) {
        log_dropped(QString("dropped a host frame of %1 characters").arg(message.size()));
        return;
    }
    const QByteArray bytes = message.toUtf8();
    // The nesting is checked in one cheap pass; the frame is then parsed once, however many
    // values it holds.
    try {
        // Throws when the text is refused; the catch turns that into a logged drop, as an
        // exception must not pass through Qt's event handling.
        VLCore::requireJsonDepth(
            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const std::exception& error) {
        log_dropped(QString("dropped a malformed host frame: %1").arg(error.what()));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        log_dropped(QString("dropped a malformed host frame: %1 at %2")
                        .arg(error.errorString())
                        .arg(error.offset));
        return;
    }
    if (!document.isObject()) {
        log_dropped("dropped a host frame that is not a JSON object");
        return;
    }
    const QJsonObject frame = document.object();
    // The name is lowered, so "Login" and "login" reach the same row. A frame without a method
    // gives an empty name, which matches no row.
    dispatch(frame.value("method").toString().toLower(), frame.value("params"));
}

void ipc_service::dispatch(const QString& method, const QJsonValue& params) {
    using util::loggable_json;
    // Names here must be in lower case, since the caller lowers the incoming name and the
    // comparison is exact. The table is built once, on the first call.
    static const method_row methods[] = {
        {"login", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->login(p.toObject());
         }},
        {"enter_mediaboard", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->enter_mediaboard(p.toObject());
         }},
        {"logout", false,
         [](ipc_service*, const QJsonValue&) { widget::native_layer::instance()->logout(); }},
        {"set_meeting_permission_mode", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->set_meeting_permission_mode(p.toObject());
         }},
        {"set_user_role", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->set_user_role(p.toObject());
         }},
        {"handle_req_for_presenter", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->handle_req_for_presenter(p.toObject());
         }},
        {"invite", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->invite(p.toObject());
         }},
        {"handle_new_participant", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->handle_new_participant(p.toObject());
         }},
        {"handle_kickedout", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->handle_kickedout(p.toObject());
         }},
        {"handle_room_destroyed", false,
         [](ipc_service*, const QJsonValue& p) {
             widget::native_layer::instance()->handle_room_destroyed(p.toObject());
         }},
        {"activate", false,
         [](ipc_service*, const QJsonValue&) {
             widget::native_layer::instance()->handle_activate();
         }},
        {"close_add_user_dialog", false,
         [](ipc_service*, const QJsonValue&) {
             widget::native_layer::instance()->close_add_user_dialog();
         }},
        {"load_session_data", false,
         [](ipc_service* self, const QJsonValue&) {
             self->send_loaded("on_session_data_loaded", util::load_session_data());
         }},
        {"save_session_data", true,
         [](ipc_service* self, const QJsonValue& p) {
             self->m_logger->debug("calling save_session_data with data: " +
                                   loggable_json(p.toString()));
             QString error;
             // A successful save sends nothing back; only a failure is answered, with an event
             // that names the method.
             if (!util::save_session_data(p.toString(), &error))
                 self->raise_save_failed("save_session_data", error);
         }},
        {"quit", false,
         [](ipc_service* self, const QJsonValue&) {
             self->m_logger->debug("calling quit");
             util::quit_application();
         }},
        {"handle_meetingminutes_msg", false,
         [](ipc_service* self, const QJsonValue& p) {
             emit self->meeting_minutes_msg_received(p.toObject());
         }},
        {"save_global_settings", true,
         [](ipc_service* self, const QJsonValue& p) {
             self->m_logger->debug("calling save_global_settings with data: " +
                                   loggable_json(p.toString()));
             QString error;
             if (!util::save_global_settings(p.toString(), &error))
                 self->raise_save_failed("save_global_settings", error);
         }},
        {"load_global_settings", false,
         [](ipc_service* self, const QJsonValue&) {
             self->send_loaded("on_global_settings_loaded", util::load_global_settings());
         }},
        {"save_user_settings", true,
         [](ipc_service* self, const QJsonValue& p) {
             self->m_logger->debug("calling save_user_settings with data: " +
                                   loggable_json(p.toString()));
             QString error;
             if (!util::save_user_settings(p.toString(), &error))
                 self->raise_save_failed("save_user_settings", error);
         }},
        {"load_user_settings", false,
         [](ipc_service* self, const QJsonValue&) {
             self->send_loaded("on_user_settings_loaded", util::load_user_settings());
         }},
    };
    // The first row with the name wins and ends the search. An unknown method falls out of the
    // loop without a log line or a reply.
    for (const method_row& row : methods) {
        if (method != row.name) continue;
        // A file written from anything but the front-end's text would lose what it holds.
        if (row.text_params && !params.isString()) {
            m_logger->warn(QString("ignored %1: its params are not a text").arg(row.name));
            return;
        }
        row.run(this, params);
        return;
    }
}

void ipc_service::send_text_message(const QString& text) {
    // With no connected client the text is dropped, not kept for the next one.
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState) return;
    // A client that asks and never reads would make its replies pile up without end.
    if (m_client->bytesToWrite() + text.size() > kMaxQueuedBytes) {
        m_logger->warn(QString("dropped the host link client: %1 bytes wait for it unread")
                           .arg(m_client->bytesToWrite()));
        // abort() can emit disconnected before it returns, and socket_disconnected then sets
        // m_client to null. Nothing may use the pointer after this call.
        m_client->abort();
        return;
    }
    m_client->sendTextMessage(text);
}

// Every event has the same two fields, "event" and "data"; the data may be a plain text or an
// object, depending on the event.
void ipc_service::send_event(const QString& event, const QJsonValue& data) {
    send_text_message(QString::fromUtf8(QJsonDocument(QJsonObject{{"event", event}, {"data", data}})
                                            .toJson(QJsonDocument::Indented)));
}

// The file's text travels as one JSON string, not as a nested object, in the same form in which
// the save methods take it.
void ipc_service::send_loaded(const QString& event, const QString& text) {
    send_event(event, text);
    m_logger->debug(QString("sent %1 with data: ").arg(event) + util::loggable_json(text));
}

// Like the other raise methods it logs before sending, so the log shows the event even when no
// client is there to receive it.
void ipc_service::raise_login_succeeded() {
    m_logger->debug("raise login_succeeded event");
    send_event("on_login_succeeded", QJsonObject{{"pid", QCoreApplication::applicationPid()}});
}

void ipc_service::raise_login_failed(int code, const QString& msg) {
    m_logger->debug(QString("raise login_failed with data: code: %1, msg: %2").arg(code).arg(msg));
    send_event("on_login_failed", QJsonObject{{"code", code}, {"msg", msg}});
}

void ipc_service::raise_enter_mediaboard_succeeded(const QString& topicId) {
    m_logger->debug("raise enter_mediaboard_succeeded with data: " + topicId);
    send_event("on_enter_mediaboard_succeeded", topicId);
}

void ipc_service::raise_enter_mediaboard_failed(const QString& topicId) {
    m_logger->debug("raise enter_mediaboard_failed with data: " + topicId);
    send_event("on_enter_mediaboard_failed", topicId);
}

void ipc_service::raise_leave_mediaboard(const QString& topicId) {
    m_logger->debug("raise leave_mediaboard with data: " + topicId);
    send_event("on_leave_mediaboard", topicId);
}

// The method name lets the front-end tell which save went wrong: a failed save_user_settings
// arrives with that name and the reason.
void ipc_service::raise_save_failed(const QString& method, const QString& reason) {
    m_logger->warn(QString("%1 could not write its file: %2").arg(method, reason));
    send_event("on_save_failed", QJsonObject{{"method", method}, {"reason", reason}});
}

void ipc_service::raise_switch_mediaboard(const QString& superId, const QString& hostId) {
    m_logger->debug(
        QString("raise switch_mediaboard with data: superid: %1, hostid: %2").arg(superId, hostId));
    send_event("on_switch_mediaboard", QJsonObject{{"superId", superId}, {"hostId", hostId}});
}

}  // namespace mardusk::velorin::service
