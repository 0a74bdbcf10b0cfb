#pragma once

#include "board_memory.h"
#include "chat_history.h"
#include "cloud_disk.h"
#include "file_server.h"
#include "media_relay.h"
#include "meeting_events.h"
#include "meeting_server.h"
#include "signalling_hub.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velorin_tools {

class peer;

// What a test has asked the stand-in to answer on one HTTP path instead of the default.
struct http_override {
    std::optional<std::string> body;
    int delay_ms = 0;
    // "" none, "split" (the body in two writes), "302", "500", "stall" or "drop".
    std::string fault;
};

// The local stand-in of the meeting service: the "/websocket" endpoint, the REST calls of the
// board server and the file server ("/FileServer/..."), on one port, optionally behind TLS.
// Everything runs on the io_context's thread; `control` is the one entry from outside and must be
// posted there.
class stand_in_server {
public:
    stand_in_server(boost::asio::io_context& io, std::shared_ptr<boost::asio::ssl::context> tls);

    unsigned short listen(unsigned short port);
    // Keeps every topic's pages and actions, as the board server does (see board_memory.h);
    // without it board actions are only relayed.
    void remember_boards() { m_board.enable(); }
    // Runs one control command (a JSON object) and answers it.
    nlohmann::json control(const nlohmann::json& command);

    // Called by the peers.
    void opened(const std::shared_ptr<peer>& client);
    void closed(const std::shared_ptr<peer>& client);
    void received(const std::shared_ptr<peer>& client, const std::string& text);
    void record(nlohmann::json entry);
    // A file server request's record; a resource filed in a group is announced ready to the
    // others of its topic.
    void file_request(nlohmann::json entry);
    bool withhold_handshake() const { return m_withholdHandshake; }
    // How long a WebSocket peer waits after each message before it reads the next one.
    int read_delay_ms() const { return m_readDelayMs; }
    // Keeps a WebSocket upgrade unanswered until the handshake is released.
    void hold(std::function<void()> upgrade);
    file_server& files() { return m_files; }
    // Keeps a connection open without a byte until the stand-in stops.
    void stall(std::shared_ptr<void> connection);
    // The HTTP reply to one request: status, body and the delay to wait before sending.
    struct http_reply {
        int status = 200;
        std::string body;
        int delay_ms = 0;
        std::string fault;
        std::string content_type = "application/json";
    };
    http_reply serve(const std::string& method, const std::string& target, const std::string& body);

private:
    void accept();
    void on_register(const std::shared_ptr<peer>& client, const nlohmann::json& params);
    // As the service, which knows who is connected: a board action is relayed only under the
    // account its connection registered, or anyone could silence anyone by taking their name.
    // A refused one is recorded as "refused".
    bool sent_by_own_account(const std::shared_ptr<peer>& client, const nlohmann::json& action);
    // A front-end's minutes command: applied, and its notice relayed to every other front-end.
    void on_minutes_command(const std::shared_ptr<peer>& from, const nlohmann::json& data);
    void send_first_page(const std::string& sessionId);
    void relay(const std::shared_ptr<peer>& from, const std::string& topicId, int type, int subType,
               const std::string& data);
    std::vector<std::shared_ptr<peer>> targets(const std::string& to) const;
    // The session's newest connection: an older one may still be closing.
    std::shared_ptr<peer> latest(const std::string& session) const;
    // Sends the session what the board memory has for it: its replay once it is due, then the
    // others' actions it has not had.
    void deliver(const std::string& session);
    void deliver_topic(const std::string& topic);
    // The session is over: nothing more is delivered to it, and its live videos are removed.
    void ended(const std::string& session);
    void joined(const std::string& session, const std::string& topic);
    // The demo logins and boards, which make the meeting's participants; none for other paths.
    std::optional<std::string> on_demo_call(const std::string& path,
                                            const std::map<std::string, std::string>& values);
    void on_meeting_front_end(const std::shared_ptr<peer>& client, const std::string& account);
    // Sends each notice to the front-ends of its accounts.
    void tell(const std::vector<meeting_events::notice>& notices);

    std::shared_ptr<boost::asio::ssl::context> m_tls;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::set<std::shared_ptr<peer>> m_peers;
    // Front-ends that relay the minutes; they take no part in boards.
    std::set<std::shared_ptr<peer>> m_frontEnds;
    // While held, minutes notices wait here in their order, each with its front-end: the
    // participants edit without hearing of each other.
    bool m_holdMinutes = false;
    std::vector<std::pair<std::weak_ptr<peer>, std::string>> m_heldMinutes;
    // The register reply's sub-type; none: no reply at all.
    std::optional<int> m_registerReply = 3;
    int m_registerDelayMs = 0;
    bool m_withholdHandshake = false;
    int m_readDelayMs = 0;
    std::vector<std::function<void()>> m_heldHandshakes;
    std::map<std::string, http_override> m_overrides;
    // Session id to joined topic and chat room.
    std::map<std::string, std::string> m_topics;
    std::map<std::string, std::string> m_chatRooms;
    chat_history m_chats;
    // Topics whose first page the stand-in serves, as the board server does: demo boards and
    // those a test names.
    std::set<std::string> m_pagedTopics;
    nlohmann::json m_records = nlohmann::json::array();
    file_server m_files;
    meeting_server m_meeting;
    cloud_disk m_cloudDisk;
    board_memory m_board;
    meeting_events m_events;
    // Front-ends that hand the meeting's events to their programs, with their accounts.
    std::map<std::shared_ptr<peer>, std::string> m_meetingFrontEnds;
    std::vector<std::shared_ptr<void>> m_stalled;
    media_relay m_relay;
    signalling_hub m_signalling{m_relay};
};

// One WebSocket peer as the server sees it.
class peer {
public:
    virtual ~peer() = default;
    virtual void send(const std::string& text) = 0;
    virtual void close(int code, const std::string& reason) = 0;
    // Ends the TCP connection without a close frame.
    virtual void drop() = 0;
    // Keeps the connection open and carries nothing more either way, pongs included, as a link
    // that went dead without a word: only the client's own silence limit ends it.
    virtual void go_quiet() = 0;
    // Texts queued for the client that were not yet written whole.
    virtual size_t unsent() const = 0;

    int id = 0;
    std::string session_id;
    // The account it registered with: the sender of its board actions.
    std::string account;
    // A connection of the conference's signalling, not of a board session.
    bool signalling = false;
    // Its next message is lost unread and the connection dropped on it, as by a service that
    // went down with the message in its socket.
    bool lose_next = false;
    // Messages that still pass before the lost one.
    int lose_after = 0;
};

}  // namespace velorin_tools
