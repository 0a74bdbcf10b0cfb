/*
 * Turns calls into JSON commands on a WebSocket and the service's JSON answers into calls on the
 * registered events sink. A login makes a fresh connection and replaces the previous one; the
 * later commands go out on whichever connection is current. The login's answer also fills the
 * shared relay address. The lock guards the connection, the relay host and the sink pointer, and
 * is released before the connection or the sink is called.
 */
#include "conference/gst/ws_signalling_client.h"

#include "conference/gst/relay_address.h"
#include "networking/websocket_connection.h"

#include <nlohmann/json.hpp>

#include <QDebug>

namespace velorin::conference::gst {

namespace {

using json = nlohmann::json;
using mardusk::whiteboard::networking::websocket_connection;

// Reported when the connection cannot be made, and also when the service refuses without giving an
// integer code.
constexpr int kConnectionFailed = -1;

bool has_text(const json& message, const char* key) {
    return message.contains(key) && message[key].is_string();
}

// The range is checked before the callers narrow to 32 bits: 4294967297 would otherwise become uid
// 1. A negative number is not unsigned and is refused too.
bool has_uid(const json& message) {
    return message.contains("uid") && message["uid"].is_number_unsigned() &&
           message["uid"].get<uint64_t>() <= UINT32_MAX;
}

}  // namespace

ws_signalling_client::ws_signalling_client(std::function<signalling_server()> server,
                                           std::shared_ptr<relay_address> relay,
                                           std::chrono::milliseconds linkTimeout)
    : m_server(std::move(server)), m_relay(std::move(relay)), m_linkTimeout(linkTimeout) {}

ws_signalling_client::~ws_signalling_client() {
    end_connection();
}

void ws_signalling_client::end_connection() {
    std::shared_ptr<websocket_connection> connection;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Taken out under the lock but closed outside it: the callbacks take the same lock through
        // events(), so closing while holding it could deadlock with one that is running. A second
        // call finds null and does nothing.
        connection.swap(m_connection);
    }
    if (!connection) return;
    // Cleared before the close, so that a close made on purpose is not reported as a logout.
    connection->clear_callbacks();
    connection->close();
}

void ws_signalling_client::callbackSet(media::signalling_events* events) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events = events;
}

media::signalling_events* ws_signalling_client::events() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
}

// Only the account and token are sent. The uid passed in is ignored, since the service assigns one
// in its answer.
void ws_signalling_client::login(const std::string&, const std::string& account,
                                 const std::string& token, uint32_t, const char*) {
    const signalling_server server = m_server();
    auto connection = std::make_shared<websocket_connection>();
    // Pinged at half the timeout, dead when a ping goes unanswered for the other half.
    mardusk::whiteboard::networking::websocket_limits limits;
    limits.ping_interval = m_linkTimeout / 2;
    limits.idle_timeout = m_linkTimeout / 2;
    connection->set_limits(limits);
    // The connection keeps this callback, so capturing a shared pointer to it would be a cycle
    // that keeps it alive.
    std::weak_ptr<websocket_connection> opened = connection;
    const json hello = {{"command", "signalling_login"}, {"params", {account, token}}};
    connection->set_on_open([opened, hello] {
        if (const auto alive = opened.lock()) alive->send(hello.dump());
    });
    connection->set_on_message([this](const std::string& text) { received(text); });
    connection->set_on_close([this](int code, const std::string&) { closed(code); });
    connection->set_on_fail([this](const std::string&) {
        if (auto* sink = events()) sink->onLoginFailed(kConnectionFailed);
    });
    std::shared_ptr<websocket_connection> previous;
    {
        // The connection and its host are stored before connect(), so the login's answer finds the
        // host of the server it came from.
        std::lock_guard<std::mutex> hold(m_lock);
        previous.swap(m_connection);
        m_connection = connection;
        m_relayHost = server.host;
    }
    if (previous) {
        // The replaced connection is silenced first, or its end would look like the end of the new
        // login.
        previous->clear_callbacks();
        previous->close();
    }
    connection->connect(server.url);
}

void ws_signalling_client::channelJoin(const std::string& channel) {
    send("signalling_join", {channel});
}

void ws_signalling_client::channelLeave(const std::string& channel) {
    send("signalling_leave", {channel});
}

void ws_signalling_client::logout() {
    // An explicit empty array, because empty braces would make a JSON null.
    send("signalling_logout", json::array());
    // Closed once the logout is written; what the service still answers is not waited for.
    end_connection();
}

void ws_signalling_client::send(const char* command, const json& params) {
    std::shared_ptr<websocket_connection> connection;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The copy keeps the connection alive during the send even if a logout or new login drops
        // it meanwhile. Without a connection the command is silently discarded.
        connection = m_connection;
    }
    if (connection) connection->send(json{{"command", command}, {"params", params}}.dump());
}

void ws_signalling_client::closed(int code) {
    if (auto* sink = events()) sink->onLogout(code);
}

void ws_signalling_client::received(const std::string& text) {
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object
    // and so is refused just below.
    const json message = json::parse(text, nullptr, false);
    if (!message.is_object() || !has_text(message, "signalling")) {
        if (const auto note = m_droppedLog.admit())
            qWarning() << "signalling: malformed message dropped" << note->c_str();
        return;
    }
    auto* sink = events();
    // Without a sink nothing of the message takes effect, not even the relay address of a login.
    if (!sink) return;
    const std::string kind = message["signalling"];
    // A channel that is missing or not a string is reported as an empty name.
    const std::string channel = message.value("channel", json()).is_string()
                                    ? message["channel"].get<std::string>()
                                    : std::string();
    if (kind == "login") {
        // A missing port becomes null, which fails the number test, so an "ok" without a usable
        // uid or port from 0 to 65535 counts as a failed login.
        const json relay = message.value("relay", json());
        if (message.value("ok", false) && has_uid(message) && relay.is_number_unsigned() &&
            relay.get<uint64_t>() <= 65535) {
            std::string host;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                host = m_relayHost;
            }
            // Set before the success is reported, so the sink can already use the relay address
            // from within that call.
            m_relay->set(host, relay.get<int>());
            sink->onLoginSuccess(message["uid"].get<uint32_t>(), 0);
        } else {
            sink->onLoginFailed(message.value("code", json()).is_number_integer()
                                    ? message["code"].get<int>()
                                    : kConnectionFailed);
        }
    } else if (kind == "joined") {
        sink->onChannelJoined(channel);
    } else if (kind == "joinFailed") {
        sink->onChannelJoinFailed(channel, message.value("code", json()).is_number_integer()
                                               ? message["code"].get<int>()
                                               : kConnectionFailed);
    } else if (kind == "left") {
        sink->onChannelLeaved(channel, 0);
    } else if (kind == "members" && message.value("members", json()).is_array()) {
        std::vector<std::pair<std::string, uint32_t>> members;
        // Entries are judged one by one: of three members, one without a valid uid is left out and
        // the other two are still reported.
        for (const json& member : message["members"])
            if (member.is_object() && has_text(member, "account") && has_uid(member))
                members.emplace_back(member["account"], member["uid"].get<uint32_t>());
        sink->onChannelUserList(members);
    } else if ((kind == "userJoined" || kind == "userLeft") && has_text(message, "account") &&
               has_uid(message)) {
        const std::string account = message["account"];
        const auto uid = message["uid"].get<uint32_t>();
        if (kind == "userJoined")
            sink->onChannelUserJoined(account, uid);
        else
            sink->onChannelUserLeaved(account, uid);
    } else if (kind == "logout") {
        sink->onLogout(0);
    } else {
        // Known kinds with unusable fields end here too, such as "members" without an array or
        // "userJoined" without an account.
        if (const auto note = m_droppedLog.admit())
            qWarning() << "signalling: unknown message dropped" << note->c_str();
    }
}

}  // namespace velorin::conference::gst
