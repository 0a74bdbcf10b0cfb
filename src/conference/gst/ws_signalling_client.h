#pragma once

#include "conference/media/signalling_client.h"
#include "core/log/log_gate.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace mardusk::whiteboard::networking {
class websocket_connection;
}

namespace velorin::conference::gst {

class relay_address;

// Where the signalling service listens: its WebSocket URL and the host its media relay is on.
struct signalling_server {
    std::string url;
    std::string host;
};

// The signalling service on a WebSocket beside the meeting service's: one JSON text per message,
// {"command": ..., "params": [...]} out, {"signalling": ...} back. The login's answer gives the
// uid and the media relay's port. Reports run on the connection's receiving thread. A link that
// stays silent for the timeout (a server that stopped answering) ends as lost: onLogout with
// 1006. A logout ends the connection.
class ws_signalling_client : public media::signalling_client {
public:
    // The server is looked up at each login: the meeting service is configured after start-up.
    ws_signalling_client(std::function<signalling_server()> server,
                         std::shared_ptr<relay_address> relay,
                         std::chrono::milliseconds linkTimeout);
    // No report arrives afterwards.
    ~ws_signalling_client() override;

    void callbackSet(media::signalling_events* events) override;
    void login(const std::string& appId, const std::string& account, const std::string& token,
               uint32_t uid, const char* deviceId) override;
    void channelJoin(const std::string& channel) override;
    void channelLeave(const std::string& channel) override;
    void logout() override;

    // A message of the service; malformed ones are logged and dropped.
    void received(const std::string& text);

private:
    void send(const char* command, const nlohmann::json& params);
    // Closes the connection (after what was queued) without reporting anything of it.
    void end_connection();
    void closed(int code);
    media::signalling_events* events() const;

    const std::function<signalling_server()> m_server;
    const std::shared_ptr<relay_address> m_relay;
    const std::chrono::milliseconds m_linkTimeout;
    mutable std::mutex m_lock;
    media::signalling_events* m_events = nullptr;
    std::string m_relayHost;
    std::shared_ptr<mardusk::whiteboard::networking::websocket_connection> m_connection;
    // Refused messages are logged within bounds: the relay may send them without end.
    VLCore::Log::LogGate m_droppedLog;
};

}  // namespace velorin::conference::gst
