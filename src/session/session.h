#pragma once

#include "core/log/logger.h"
#include "networking/transfer_client.h"
#include "networking/websocket_connection.h"
#include "session/own_erasures.h"
#include "session/session_id_mask.h"
#include "session/unconfirmed_actions.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mardusk::whiteboard::service {

// What login, the register reply and the REST calls report.
enum session_status : int {
    kRegistered = 0,
    kRegisterRefused = 1,
    kUserNotExist = 2,
    kInvalidSession = 3,
    kAlreadyRegistered = 4,
    kNetworkException = 5,
    kRegisterTimeout = 6,
    kJoinTopicRefused = 7,
    kLeaveTopicRefused = 8,
    kRegisterRefusedOther = 9,
    kLoggedOut = 10,
};

// Every limit of the session in one record, so that tests can shorten them together.
struct session_limits {
    networking::websocket_limits connection;
    // How long login waits for the register reply.
    std::chrono::milliseconds login{30000};
    // How long a join waits for the server to have read what this session sent before it.
    std::chrono::milliseconds join_flush{5000};
    networking::transfer_limits rest;
    // What is held while a lost registration is renewed, in whole actions and in their frames'
    // bytes: far more drawing than any reconnect sees, bounded against a link that never returns.
    size_t held_actions = 32768;
    size_t held_bytes = 64 * 1024 * 1024;
};

// The engine's link to the other participants of a meeting: one WebSocket connection on which
// it registers this participant, sends board actions, chat and signalling messages, and turns
// every received message into its effect; plus the REST calls for topics and chat rooms.
class session {
public:
    using text_signal = boost::signals2::signal<void(const char*)>;
    using plain_signal = boost::signals2::signal<void()>;

    session();
    // Closes a registered connection (status 10) and detaches every slot.
    virtual ~session();

    session(const session&) = delete;
    session& operator=(const session&) = delete;

    void set_limits(const session_limits& limits);

    // Connects to the "sdk" server and registers; blocks until the register reply, a
    // connection error or the login limit. A `session_status`.
    int login(const std::string& sender, const std::string& sessionId, const std::string& token);
    // When registered: status 10 and the connection closes.
    void logout();

    // The connection's open callback: sends "register".
    void send_register();
    // Packs the action's JSON text and queues the "sync_action" frame. Always 0. Between a
    // registered connection's loss and the next register reply the frames wait (within the
    // limits' held bounds, the oldest actions go first) and leave in order after the reply: what
    // a user drew meanwhile must reach the others. So do the frames the connection refused or
    // never wrote before the loss was reported. The strokes and erasures written before it,
    // which the service may never have read, are settled by the next page it sends (see
    // unconfirmed_actions). Other frames that cannot leave are dropped.
    // Frames go by whole actions: once a frame of an action went for want of room, its later
    // fragments go too, held or not, since a tail without its head is nothing a receiver can
    // read. The user is told once per loss that some drawing went.
    virtual int send_action(const std::string& action);
    // 1 when the "chat_message" frame was queued on an open connection, else 0: a chat message
    // is not held back like an action, and its sender has to know it went nowhere.
    int send_chat_message(const std::string& sessionId, const std::string& message);
    // Always 0, like send_action.
    int send_signal(const std::string& message);

    // The connection's message callback: decodes and dispatches one message. A malformed one is
    // logged and dropped.
    void receive(const std::string& text);
    // The connection's failure and close path.
    void report_error(const std::string& text);

    // REST calls on the "sdkapi" server, on the caller's thread.
    // Sends the join only once the server has read the frames queued before (the actions held
    // over a reconnect above all), at most for the join_flush limit.
    int join_room(const std::string& topicId);
    int leave_room();
    void join_chat_room(const std::string& sessionId, const std::string& chatRoomId);
    std::string leave_chat_room(const std::string& sessionId, const std::string& chatRoomId);
    std::string get_chat_list(const std::string& sessionId, const std::string& chatRoomId,
                              const std::string& messageId);
    std::string backpass_file(const std::string& resourceId);
    // To stderr and the log.
    void log_failure(const std::string& text);

    std::string topic_id() const;
    void set_topic_id(const std::string& topicId);
    std::string session_id() const;
    void set_session_id(const std::string& sessionId);
    std::string sender() const;
    int status() const { return m_status; }
    bool registered() const { return m_registered != 0; }
    std::shared_ptr<networking::websocket_connection> connection() const { return m_connection; }

    text_signal on_attender_joined;
    text_signal on_attender_left;
    plain_signal on_registered;
    boost::signals2::signal<void(const char*, int)> on_error;
    text_signal on_chat_message;
    text_signal on_chat_message_ack;
    text_signal on_signal_message;
    plain_signal on_spare1;
    plain_signal on_spare2;

protected:
    // Hands a finished frame to the WebSocket connection, which refuses it (false) unless open.
    virtual bool queue_frame(const std::string& frame);

private:
    void dispatch(int type, int subType, const std::string& data);
    void register_reply(int subType);
    // A held "sync_action" frame and what its action's header says.
    struct held_action {
        std::string frame;
        std::string id;
        bool fragment = false;
        // More frames of the action follow.
        bool more = false;
    };
    // Under m_heldLock: queues an action's frame and remembers it as written, for a loss soon
    // after.
    bool write_action(const std::string& frame);
    // A page read from the service settles this participant's unconfirmed actions of its page:
    // after a loss, what the page lacks leaves again, and is drawn again on this board, whose
    // page the document replaced.
    void settle_with_page(const std::string& data);
    // Someone else's text edit or move received may overtake an unconfirmed one of ours (see
    // unconfirmed_actions::hear).
    void hear_change(const std::string& data);
    // Under m_heldLock: the frame waits behind the held ones; beyond the held bounds the oldest
    // actions go whole. True when this began the loss's trimming: the user is to be told.
    bool hold(held_action action);
    bool trim_held();
    // Under m_heldLock: the oldest action whose head is held goes with all its held frames.
    void drop_oldest_action();
    // Under m_heldLock: keeps the held counts with the held frames.
    void tally(const held_action& action, bool added);
    // Under m_heldLock: the board sent a head of this id and packet type anew; what is kept of an
    // earlier action of the id no longer claims its fragments.
    void forget_earlier(const std::string& id, int packetType);
    // Under m_heldLock: whether an action lost a frame for want of room.
    bool cut_short(const held_action& action) const;
    // Wakes a waiting login; counted so that login sees only what came after it started.
    void signal_event();
    std::string rest_base() const;
    networking::transfer_client rest_client() const;
    // Whether an information line is written: its text is masked only then.
    bool writesInfo() const { return m_logger && m_logger->passes(VLCore::Log::kLevelInfo); }

    // Actions cut short are remembered only while their fragments may still come: the strokes
    // of a few minutes.
    static constexpr size_t kMaxCutActions = 256;
    // Strokes and erasures kept until a page confirms them: far more than a link carries while
    // its loss goes unnoticed, bounded against a page that never comes.
    static constexpr size_t kUnconfirmedBytes = 8 * 1024 * 1024;

    std::atomic<int> m_registered{0};
    // The actions held while a lost registration is renewed; `m_holding` from the loss until the
    // next register reply or logout.
    std::mutex m_heldLock;
    std::deque<held_action> m_heldActions;
    // The ids of the actions that lost frames to trimming, oldest first.
    std::deque<std::string> m_cutActions;
    // The held actions (their heads) and frame bytes, and the bounds on them.
    size_t m_heldHeads = 0;
    size_t m_heldBytes = 0;
    size_t m_maxHeldActions = session_limits().held_actions;
    size_t m_maxHeldBytes = session_limits().held_bytes;
    unconfirmed_actions m_unconfirmed{kUnconfirmedBytes};
    own_erasures m_ownErasures;
    // Held actions went since the loss: the user was told.
    bool m_trimmedSinceLoss = false;
    bool m_holding = false;
    std::atomic<int> m_status{kNetworkException};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    unsigned m_events = 0;
    const std::string m_path = "/websocket";

    // The texts below are written on the GUI thread and read by the sync and handler threads.
    mutable std::mutex m_fieldsLock;
    std::string m_restScheme;
    std::string m_restHost;
    std::string m_restPort;
    std::string m_sessionId;
    std::string m_sender;
    std::string m_token;
    std::string m_topicId;
    session_limits m_limits;

    std::shared_ptr<networking::websocket_connection> m_connection;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
    session_id_mask m_mask;
};

// The command frames, filled with the values as given: callers escape ids first.
std::string register_frame(const std::string& sessionId, const std::string& sender);
std::string sync_action_frame(const std::string& topicId, const std::string& sessionId,
                              const std::string& packedAction);
std::string chat_message_frame(const std::string& sessionId, const std::string& packedMessage);
std::string signal_frame(const std::string& packedMessage);
// Whether the frame is one of sync_action_frame's.
bool is_sync_action_frame(const std::string& frame);

// The failure texts of the REST calls, JSON objects whose "state" is the number 0.
extern const char* const kBackpassFailureText;

}  // namespace mardusk::whiteboard::service
