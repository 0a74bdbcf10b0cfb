#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace VLCore::Log {
class Logger;
}

namespace mardusk::whiteboard::networking {

struct client_state;

// How long a connection may take to open, how often an open one pings the server, how long a
// ping may go without any frame arriving before the link counts as dead, and how much it reads
// ahead of its receive handler.
struct websocket_limits {
    std::chrono::milliseconds connect{20000};
    // A link that goes quiet is found within ping_interval + idle_timeout, ten seconds: drawing
    // meanwhile waits behind the reconnect banner, and a user waits no longer than that for it.
    std::chrono::milliseconds ping_interval{3000};
    // A half-open link would otherwise be noticed only when TCP gives up, minutes later. Long
    // enough for a busy service's answer behind a burst of frames.
    std::chrono::milliseconds idle_timeout{7000};
    // Received texts waiting for the receive handler, past which reading waits for it: twice the
    // largest message, so that one always fits.
    size_t unhandled_bytes{32u << 20};
};

// The meeting session's WebSocket client. Each connection attempt runs on a thread of its own;
// texts are queued from any thread and sent by that thread, received messages are handed to a
// receive handler thread so that processing them never stalls the network. Open, close and
// failure callbacks run on the connection's thread after it tore down (so they may connect
// again), for the latest attempt only; the message callback runs on the receive handler's
// thread.
class websocket_connection : public std::enable_shared_from_this<websocket_connection> {
public:
    // Queued to ask the connection's thread to close with 1000; a sent text equal to it closes.
    static const char* const kCloseMarker;
    // on_close's code when the connection ended without a close frame.
    static constexpr int kAbnormalClosure = 1006;

    // Logs on the channel board's logger.
    websocket_connection();
    virtual ~websocket_connection() = default;

    void set_on_open(std::function<void()> callback);
    void set_on_message(std::function<void(const std::string&)> callback);
    void set_on_close(std::function<void(int, const std::string&)> callback);
    void set_on_fail(std::function<void(const std::string&)> callback);
    // Waits for callbacks running on other threads, then drops all four: the owner of what they
    // reach may go away while the connection's threads still end.
    void clear_callbacks();
    void set_limits(const websocket_limits& limits);

    // Starts an attempt for a "ws://" or "wss://" URL unless one is running. wss verifies the
    // server against the system CAs plus the CA file of the "TlsCaFile" setting.
    void connect(const std::string& url);
    // Dropped unless the connection is open: false then.
    bool send(const std::string& text);
    // A ping frame, under the same condition.
    void send_empty();
    // Waits until the server has read every text queued before: a ping queued behind them is
    // answered. True at once when not open, and when the connection ends meanwhile; false when
    // the limit passed first.
    bool flush(std::chrono::milliseconds limit);
    // Closes with 1000 (at once when open, else as soon as it opens).
    void close();
    // The texts that were queued but never written when the latest attempt ended, in order; the
    // close and failure callbacks may take them, which forgets them.
    std::vector<std::string> take_unwritten();

    bool started() const;

private:
    friend struct client_state;

    // What the connection's thread is asked to write; a ping's text is its payload.
    enum class op_kind { text, ping, close };
    struct op {
        op_kind kind;
        std::string text;
    };

    // The attempt that took it; none when it was dropped because the connection is not open.
    std::shared_ptr<client_state> queue(op next);

    void run(const std::string& url, const std::string& caFile, websocket_limits limits,
             unsigned attempt);
    // An attempt's end is reported only while no newer attempt started: a late close of the
    // previous connection must not be taken for the fate of the new one.
    bool is_latest(unsigned attempt) const;
    // Forgets the attempt unless a newer one replaced it, keeping the texts it never wrote.
    void release(const client_state* state, std::vector<std::string> unwritten);
    void log_info(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::shared_ptr<VLCore::Log::Logger> m_logger;
    // Callbacks run under a shared lock, so clear_callbacks knows none is running any more.
    std::shared_mutex m_callbackGuard;
    mutable std::mutex m_lock;
    std::shared_ptr<client_state> m_state;
    bool m_started = false;
    unsigned m_attempts = 0;
    std::vector<std::string> m_unwritten;
    // Numbers the flushes' pings, whose answers come back in order.
    std::atomic<uint64_t> m_flushes{0};
    websocket_limits m_limits;
    std::function<void()> m_onOpen;
    std::function<void(const std::string&)> m_onMessage;
    std::function<void(int, const std::string&)> m_onClose;
    std::function<void(const std::string&)> m_onFail;
};

}  // namespace mardusk::whiteboard::networking
