#include "networking/websocket_connection.h"

#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "io/velorin_service.h"
#include "sync/handler.h"

#include <concurrentqueue/concurrentqueue.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <utility>

namespace mardusk::whiteboard::networking {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

const char* const websocket_connection::kCloseMarker = "ClientHandle::close_message_tag";

namespace {

// The largest message the connection takes: nothing the session receives is bigger.
constexpr size_t kMaxMessageBytes = 16 * 1024 * 1024;

struct parsed_url {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;
};

bool parseUrl(const std::string& url, parsed_url& out) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    const std::string scheme = url.substr(0, schemeEnd);
    if (scheme != "ws" && scheme != "wss") return false;
    out.secure = scheme == "wss";
    const auto authorityStart = schemeEnd + 3;
    const auto pathStart = url.find('/', authorityStart);
    const std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    out.target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    const auto colon = authority.rfind(':');
    out.host = authority.substr(0, colon);
    out.port =
        colon == std::string::npos ? (out.secure ? "443" : "80") : authority.substr(colon + 1);
    return !out.host.empty();
}

}  // namespace

// One connection attempt: owned by its thread, which runs every network operation.
struct client_state {
    enum loop_state_value { kCreated = 0, kOpen = 1, kClosing = 2, kEnded = 3, kTornDown = 4 };

    client_state(std::shared_ptr<websocket_connection> owner, websocket_limits limits)
        : self(std::move(owner)),
          limits(limits),
          connectTimer(io),
          pingTimer(io),
          idleTimer(io),
          closeTimer(io) {}
    virtual ~client_state() = default;

    // Safe from any thread: the one call that reaches the connection's loop from outside.
    void wake() {
        asio::post(io, [this] { drain(); });
    }

    virtual void start(const parsed_url& url, const std::string& caFile) = 0;

    using op_kind = websocket_connection::op_kind;
    using op = websocket_connection::op;

    // Waits until the flush's ping is answered, the attempt ends or the limit passes; false on
    // the limit.
    bool awaitFlush(uint64_t flush, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(pongLock);
        return pongArrived.wait_for(lock, limit,
                                    [&] { return finished || answeredFlush >= flush; });
    }

    std::shared_ptr<websocket_connection> self;
    unsigned attempt = 0;
    websocket_limits limits;
    asio::io_context io;
    asio::steady_timer connectTimer;
    asio::steady_timer pingTimer;
    asio::steady_timer idleTimer;
    asio::steady_timer closeTimer;
    moodycamel::ConcurrentQueue<op> outgoing;
    // Every enqueue goes through this one token, under the connection's lock: the queue keeps
    // order only within a producer, and frames queued by several threads must leave as queued.
    moodycamel::ProducerToken producer{outgoing};
    std::atomic<int> loopState{kCreated};
    std::unique_ptr<VLSync::SingleHandler<std::string>> handler;

    // The bytes of received texts the handler has not finished with. Shared with its deliveries,
    // which may run after this attempt ended.
    struct unhandled_texts {
        std::mutex lock;
        size_t bytes = 0;
        // Set while the next read waits for the handler; dropped as the attempt ends.
        std::function<void()> resume;

        void handled(size_t size, size_t resumeAt) {
            std::lock_guard<std::mutex> guard(lock);
            bytes -= size;
            // Posted under the lock: the attempt drops `resume` under it before it ends.
            if (resume && bytes <= resumeAt) std::exchange(resume, nullptr)();
        }
    };
    const std::shared_ptr<unhandled_texts> unhandled = std::make_shared<unhandled_texts>();

protected:
    void drain() {
        op next;
        while (outgoing.try_dequeue(next)) {
            if (next.kind == op_kind::close ||
                (next.kind == op_kind::text && next.text == websocket_connection::kCloseMarker)) {
                // A close by request, whoever queued the marker.
                int open = kOpen;
                loopState.compare_exchange_strong(open, kClosing);
                ops.push_back({op_kind::close, {}});
                armCloseDeadline();
            } else if (next.kind == op_kind::ping) {
                queuePing(std::move(next.text));
            } else {
                ops.push_back(std::move(next));
            }
        }
        pump();
    }

    // One network write at a time: texts, pings and the close go out in queue order.
    void pump() {
        if (writing || writeFailed || ops.empty() || !opened || ended) return;
        current = std::move(ops.front());
        ops.pop_front();
        writing = true;
        write(current);
    }

    void written(const beast::error_code& error) {
        writing = false;
        if (error) {
            // A message whose write failed never reached the peer whole, so it is never read:
            // it goes back ahead of the queue. The failure ends the connection through the
            // pending read, which reports it.
            writeFailed = true;
            if (current.kind == op_kind::text) ops.push_front(std::move(current));
        }
        if (const auto end = std::exchange(endAfterWrite, std::nullopt))
            return disconnected(end->first, end->second);
        pump();
    }

    // However the closing handshake goes (a peer that never answers it, an operation the stream
    // keeps waiting for another once the socket is gone), the attempt ends within the connect
    // limit: left running, it kept its thread, its resolver's and its handler's for good.
    void armCloseDeadline() {
        if (closeRequested) return;
        closeRequested = true;
        closeTimer.expires_after(limits.connect);
        closeTimer.async_wait([this](const beast::error_code& error) {
            if (error || ended) return;
            self->log_info("websocket close unfinished after %d ms\n",
                           static_cast<int>(limits.connect.count()));
            writing = false;
            endAfterWrite.reset();
            disconnected(1000, "");
        });
    }

    void armPing() {
        pingTimer.expires_after(limits.ping_interval);
        pingTimer.async_wait([this](const beast::error_code& error) {
            if (error || ended) return;
            queuePing({});
            pump();
            armPing();
        });
    }

    // Queued rather than written: on a dead link the write itself may never finish.
    void queuePing(std::string payload) {
        ops.push_back({op_kind::ping, std::move(payload)});
        awaitAnswer();
    }

    // Any frame from the peer answers; a ping left without one for the idle limit means the
    // link is dead. Closing the socket ends the pending read, which reports it like a TCP drop.
    void awaitAnswer() {
        if (awaitingAnswer) return;
        awaitingAnswer = true;
        idleTimer.expires_after(limits.idle_timeout);
        idleTimer.async_wait([this](const beast::error_code& error) {
            // An answer that came while this wait was already due re-armed or disarmed it.
            if (error || ended || !awaitingAnswer ||
                idleTimer.expiry() > std::chrono::steady_clock::now())
                return;
            // Frames left unread by choice tell nothing of the link: the next ping asks again.
            if (readingHeld) {
                awaitingAnswer = false;
                return;
            }
            self->log_info("websocket no answer for %d ms\n",
                           static_cast<int>(limits.idle_timeout.count()));
            closeSocket();
        });
    }

    void heard() {
        awaitingAnswer = false;
        idleTimer.cancel();
    }

    // Pongs come in the order of their pings: one answers every flush up to its own.
    void ponged(beast::string_view payload) {
        uint64_t flush = 0;
        const char* const end = payload.data() + payload.size();
        const auto parsed = std::from_chars(payload.data(), end, flush);
        if (parsed.ec != std::errc() || parsed.ptr != end) return;
        {
            std::lock_guard<std::mutex> guard(pongLock);
            answeredFlush = std::max(answeredFlush, flush);
        }
        pongArrived.notify_all();
    }

    void opened_now() {
        connectTimer.cancel();
        opened = true;
        self->log_info("websocket onConnected\n");
        std::weak_ptr<websocket_connection> owner = self;
        handler = std::make_unique<VLSync::SingleHandler<std::string>>(
            [owner, unhandled = unhandled,
             resumeAt = limits.unhandled_bytes / 2](std::string& message) {
                // However the delivery ends, a callback that throws included.
                struct handled_at_end {
                    unhandled_texts& texts;
                    size_t size;
                    size_t resumeAt;
                    ~handled_at_end() { texts.handled(size, resumeAt); }
                } handled{*unhandled, message.size(), resumeAt};
                if (const auto connection = owner.lock()) {
                    const auto begin = std::chrono::steady_clock::now();
                    {
                        std::shared_lock<std::shared_mutex> guard(connection->m_callbackGuard);
                        if (connection->m_onMessage) connection->m_onMessage(message);
                    }
                    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - begin);
                    connection->log_info("websocket message execute use:%d\n",
                                         static_cast<int>(used.count()));
                }
            });
        handler->start();
        int expected = kCreated;
        if (!loopState.compare_exchange_strong(expected, kOpen) && expected == kClosing) wake();
        armPing();
        read();
        std::shared_lock<std::shared_mutex> guard(self->m_callbackGuard);
        if (self->m_onOpen) self->m_onOpen();
    }

public:
    void failed() {
        self->log_info("websocket onError:%s\n", "");
        tearDown();
        if (!self->is_latest(attempt)) return;
        std::shared_lock<std::shared_mutex> guard(self->m_callbackGuard);
        if (self->m_onFail) self->m_onFail("");
    }

protected:
    void disconnected(int code, const std::string& reason) {
        if (writing) {
            // Whether the text being written is handed back depends on how its write ends,
            // which closing the socket brings about at once.
            endAfterWrite.emplace(code, reason);
            return closeSocket();
        }
        self->log_info("websocket onDisconnection code:%d message:%s\n", code, reason.c_str());
        tearDown();
        if (!self->is_latest(attempt)) return;
        std::shared_lock<std::shared_mutex> guard(self->m_callbackGuard);
        if (self->m_onClose) self->m_onClose(code, reason);
    }

    void received(std::string message) {
        heard();
        if (!handler) return;
        {
            std::lock_guard<std::mutex> lock(unhandled->lock);
            unhandled->bytes += message.size();
        }
        handler->push(std::move(message));
    }

    // Past the bound the next read waits until the handler has worked the texts down to half of
    // it: TCP then holds the sender back, where a flood would otherwise fill this process.
    bool holdReading() {
        std::lock_guard<std::mutex> lock(unhandled->lock);
        if (unhandled->bytes <= limits.unhandled_bytes) return false;
        self->log_info("websocket reading held: %zu bytes received not yet handled\n",
                       unhandled->bytes);
        readingHeld = true;
        unhandled->resume = [this] {
            asio::post(io, [this] {
                if (ended || !readingHeld) return;
                readingHeld = false;
                read();
            });
        };
        return true;
    }

    virtual void write(const op& next) = 0;
    virtual void read() = 0;
    virtual void closeSocket() = 0;

    bool opened = false;
    bool ended = false;
    bool readingHeld = false;
    bool closeRequested = false;

private:
    void tearDown() {
        ended = true;
        int current = loopState;
        while (current != kClosing && !loopState.compare_exchange_weak(current, kEnded)) {
        }
        // Never written, so certainly not read: the owner may send them again.
        std::vector<std::string> unwritten;
        for (const auto& left : ops)
            if (left.kind == op_kind::text) unwritten.push_back(left.text);
        ops.clear();
        op left;
        while (outgoing.try_dequeue(left))
            if (left.kind == op_kind::text && left.text != websocket_connection::kCloseMarker)
                unwritten.push_back(std::move(left.text));
        self->release(this, std::move(unwritten));
        connectTimer.cancel();
        pingTimer.cancel();
        idleTimer.cancel();
        closeTimer.cancel();
        if (handler) handler->stop_and_free();
        {
            std::lock_guard<std::mutex> lock(unhandled->lock);
            unhandled->resume = nullptr;
        }
        closeSocket();
        {
            std::lock_guard<std::mutex> guard(pongLock);
            finished = true;
        }
        pongArrived.notify_all();
        loopState = kTornDown;
        // Nothing of this attempt runs after its end: an operation the stream still holds must
        // not keep the thread.
        io.stop();
    }

    std::deque<op> ops;
    op current;
    bool writing = false;
    bool writeFailed = false;
    std::optional<std::pair<int, std::string>> endAfterWrite;
    bool awaitingAnswer = false;
    // Written on the connection's thread, awaited on others.
    std::mutex pongLock;
    std::condition_variable pongArrived;
    uint64_t answeredFlush = 0;
    bool finished = false;
};

namespace {

template <class Stream>
class client final : public client_state {
public:
    client(std::shared_ptr<websocket_connection> owner, websocket_limits limits)
        : client_state(std::move(owner), limits), resolver(io), ws(makeStream()) {}

    void start(const parsed_url& url, const std::string& caFile) override {
        connectTimer.expires_after(limits.connect);
        connectTimer.async_wait([this](const beast::error_code& error) {
            if (!error && !opened) closeSocket();
        });
        if constexpr (kSecure) {
            tls->set_default_verify_paths();
            beast::error_code ignored;
            if (!caFile.empty()) tls->load_verify_file(caFile, ignored);
            ws.next_layer().set_verify_mode(asio::ssl::verify_peer);
            ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(url.host));
            SSL_set_tlsext_host_name(ws.next_layer().native_handle(), url.host.c_str());
        }
        const std::string hostHeader = url.host + ":" + url.port;
        resolver.async_resolve(
            url.host, url.port,
            [this, hostHeader, target = url.target](const beast::error_code& error,
                                                    asio::ip::tcp::resolver::results_type results) {
                if (error) return failed();
                beast::get_lowest_layer(ws).async_connect(
                    results, [this, hostHeader, target](const beast::error_code& connectError,
                                                        const asio::ip::tcp::endpoint&) {
                        if (connectError) return failed();
                        secureThenHandshake(hostHeader, target);
                    });
            });
    }

private:
    static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;

    websocket::stream<Stream> makeStream() {
        if constexpr (kSecure) {
            tls.emplace(asio::ssl::context::tls_client);
            return websocket::stream<Stream>(io, *tls);
        } else {
            return websocket::stream<Stream>(io);
        }
    }

    void secureThenHandshake(const std::string& hostHeader, const std::string& target) {
        if constexpr (kSecure) {
            ws.next_layer().async_handshake(
                asio::ssl::stream_base::client,
                [this, hostHeader, target](const beast::error_code& error) {
                    if (error) return failed();
                    handshake(hostHeader, target);
                });
        } else {
            handshake(hostHeader, target);
        }
    }

    void handshake(const std::string& hostHeader, const std::string& target) {
        ws.read_message_max(kMaxMessageBytes);
        websocket::stream_base::timeout timeouts{};
        // Bounds the closing handshake; the open is bounded by the connect timer.
        timeouts.handshake_timeout = limits.connect;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws.set_option(timeouts);
        // Pongs, pings and close frames count as answers as much as messages do.
        ws.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            heard();
            if (kind == websocket::frame_type::pong) ponged(payload);
        });
        ws.async_handshake(hostHeader, target, [this](const beast::error_code& error) {
            if (error) return failed();
            opened_now();
        });
    }

    void write(const op& next) override {
        auto done = [this](const beast::error_code& error, size_t = 0) { written(error); };
        switch (next.kind) {
            case op_kind::text:
                pendingText = next.text;
                ws.text(true);
                ws.async_write(asio::buffer(pendingText), done);
                break;
            case op_kind::ping:
                ws.async_ping(websocket::ping_data(next.text.c_str()),
                              [done](const beast::error_code& error) { done(error); });
                break;
            case op_kind::close:
                ws.async_close(websocket::close_code::normal,
                               [done](const beast::error_code& error) { done(error); });
                break;
        }
    }

    void read() override {
        ws.async_read(buffer, [this](const beast::error_code& error, size_t) {
            if (!error) {
                received(beast::buffers_to_string(buffer.data()));
                buffer.consume(buffer.size());
                if (holdReading()) return;
                return read();
            }
            if (loopState == kClosing) return disconnected(1000, "");
            if (error == websocket::error::closed)
                return disconnected(ws.reason().code, std::string(ws.reason().reason.c_str()));
            disconnected(websocket_connection::kAbnormalClosure, "");
        });
    }

    void closeSocket() override {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    // Only a secure stream has one: a plain one leaves OpenSSL alone.
    std::optional<asio::ssl::context> tls;
    asio::ip::tcp::resolver resolver;
    websocket::stream<Stream> ws;
    beast::flat_buffer buffer;
    std::string pendingText;
};

}  // namespace

websocket_connection::websocket_connection() {
    auto& service = VLIO::VelorinService::instance();
    if (const auto board = service.getChannelBoard())
        m_logger = board->getLogger();
    else if (const auto logService = service.getLogService())
        m_logger = logService->getLogger("default");
}

void websocket_connection::set_on_open(std::function<void()> callback) {
    std::unique_lock<std::shared_mutex> guard(m_callbackGuard);
    m_onOpen = std::move(callback);
}

void websocket_connection::set_on_message(std::function<void(const std::string&)> callback) {
    std::unique_lock<std::shared_mutex> guard(m_callbackGuard);
    m_onMessage = std::move(callback);
}

void websocket_connection::set_on_close(std::function<void(int, const std::string&)> callback) {
    std::unique_lock<std::shared_mutex> guard(m_callbackGuard);
    m_onClose = std::move(callback);
}

void websocket_connection::set_on_fail(std::function<void(const std::string&)> callback) {
    std::unique_lock<std::shared_mutex> guard(m_callbackGuard);
    m_onFail = std::move(callback);
}

void websocket_connection::clear_callbacks() {
    std::unique_lock<std::shared_mutex> guard(m_callbackGuard);
    m_onOpen = nullptr;
    m_onMessage = nullptr;
    m_onClose = nullptr;
    m_onFail = nullptr;
}

void websocket_connection::set_limits(const websocket_limits& limits) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_limits = limits;
}

void websocket_connection::connect(const std::string& url) {
    websocket_limits limits;
    unsigned attempt;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_started) return;
        m_started = true;
        limits = m_limits;
        attempt = ++m_attempts;
    }
    const std::string caFile = VLIO::VelorinService::instance().getConfig("TlsCaFile");
    std::thread([self = shared_from_this(), url, caFile, limits, attempt] {
        self->run(url, caFile, limits, attempt);
    }).detach();
}

void websocket_connection::run(const std::string& url, const std::string& caFile,
                               websocket_limits limits, unsigned attempt) {
    parsed_url parts;
    const bool valid = parseUrl(url, parts);
    std::shared_ptr<client_state> state;
    if (parts.secure)
        state = std::make_shared<client<beast::ssl_stream<beast::tcp_stream>>>(shared_from_this(),
                                                                               limits);
    else
        state = std::make_shared<client<beast::tcp_stream>>(shared_from_this(), limits);
    state->attempt = attempt;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Closed (or closed and connected again) before the thread ran.
        if (!m_started || attempt != m_attempts) return;
        m_state = state;
    }
    if (valid)
        state->start(parts, caFile);
    else
        asio::post(state->io, [&state] { state->failed(); });
    state->io.run();
    state->self.reset();
}

bool websocket_connection::send(const std::string& text) {
    if (text.empty()) {
        send_empty();
        return true;
    }
    return queue({op_kind::text, text}) != nullptr;
}

void websocket_connection::send_empty() {
    queue({op_kind::ping, {}});
}

std::shared_ptr<client_state> websocket_connection::queue(op next) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_started || !m_state || m_state->loopState != client_state::kOpen) return nullptr;
    m_state->outgoing.enqueue(m_state->producer, std::move(next));
    m_state->wake();
    return m_state;
}

bool websocket_connection::flush(std::chrono::milliseconds limit) {
    const uint64_t flush = ++m_flushes;
    const auto state = queue({op_kind::ping, std::to_string(flush)});
    return !state || state->awaitFlush(flush, limit);
}

void websocket_connection::close() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_started) return;
    m_started = false;
    if (!m_state) return;
    m_state->outgoing.enqueue(m_state->producer, {op_kind::close, {}});
    int previous = m_state->loopState;
    while (previous <= client_state::kOpen &&
           !m_state->loopState.compare_exchange_weak(previous, client_state::kClosing)) {
    }
    if (previous == client_state::kOpen) m_state->wake();
    m_state.reset();
}

bool websocket_connection::started() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_started;
}

bool websocket_connection::is_latest(unsigned attempt) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return attempt == m_attempts;
}

void websocket_connection::release(const client_state* state, std::vector<std::string> unwritten) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state.get() != state) return;
    m_started = false;
    m_state.reset();
    for (auto& text : unwritten) m_unwritten.push_back(std::move(text));
}

std::vector<std::string> websocket_connection::take_unwritten() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_unwritten, {});
}

void websocket_connection::log_info(const char* format, ...) {
    if (!m_logger) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_logger->info("%s", text);
}

}  // namespace mardusk::whiteboard::networking
