/*
 * Runs a local HTTP and WebSocket server, plain or over TLS, that plays the services a meeting
 * client talks to. Each accepted socket becomes an http_peer, which reads one request and answers
 * it from serve or the file server, or gives its stream to a ws_peer for an upgrade. Texts from a
 * ws_peer come back through received, which dispatches by command and sends on to others in the
 * same topic or chat room. Places are kept by session id in m_topics and m_chatRooms, open
 * connections in m_peers. control scripts delays, faults and pushes, and returns what record
 * collected.
 */
#include "stand_in_server.h"

#include "board_page.h"
#include "core/guid.h"
#include "demo_meeting.h"
#include "form_fields.h"
#include "qr_picture.h"
#include "session/message_codec.h"

#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <array>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <utility>

namespace velorin_tools {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::json;

namespace {

// Message types the stand-in sends: register reply, board sync, chat, signal.
constexpr int kRegisterReply = 0;
constexpr int kBoardSync = 3;
constexpr int kChat = 11;
// This and kChatAck are subtypes of kChat, not types: the sender gets the ack, the others in its
// room get the text.
constexpr int kChatToRoom = 43;
constexpr int kChatAck = 45;
constexpr int kSignal = 16;
constexpr int kResource = 13;
// Sent as the subtype of a kResource message.
constexpr int kResourceStatus = 46;
// Long enough that the client reads the first half of a split reply on its own.
constexpr int kSplitPauseMs = 100;
// A joining client opens its topic only after the join call returns: its board's page and
// replay wait that long, or they would reach the topic it is about to replace.
constexpr int kReplayDelayMs = 300;

// Runs the function on the io_context after the delay.
void after(const asio::any_io_executor& executor, int delayMs, std::function<void()> function) {
    // The handler holds the timer itself. A timer owned by this function alone would be destroyed
    // on return, which would cancel the wait.
    auto timer = std::make_shared<asio::steady_timer>(executor);
    timer->expires_after(std::chrono::milliseconds(delayMs));
    timer->async_wait(
        [timer, function = std::move(function)](const beast::error_code&) { function(); });
}

// The data is put in as a JSON string, not as nested JSON, so a payload that is JSON itself
// arrives escaped and has to be parsed again.
std::string message(int type, int subType, const std::string& data) {
    return json{{"messageDefine", {{"type", type}, {"subType", subType}}}, {"data", data}}.dump();
}

// Numbers rise from 1 with each WebSocket connection; latest relies on this to tell a session's
// newer connection from an older one.
int nextPeerId() {
    static int id = 0;
    return ++id;
}

template <class Stream>
class ws_peer : public peer, public std::enable_shared_from_this<ws_peer<Stream>> {
public:
    // Takes over a stream whose HTTP request was already read. From accept on, the pending
    // handlers hold shared pointers to the peer, so it lives as long as an operation is under way
    // or the server lists it.
    ws_peer(stand_in_server& server, Stream&& stream) : m_server(server), m_ws(std::move(stream)) {
        id = nextPeerId();
    }

    void accept(http::request<http::string_body> request) {
        // The stream keeps this callback and the peer owns the stream, so a plain pointer is
        // enough; a shared one would form a cycle and the peer would not be freed.
        m_ws.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::ping)
                m_server.record({{"kind", "ping"}, {"conn", id}, {"text", std::string(payload)}});
            else if (kind == websocket::frame_type::close)
                m_server.record({{"kind", "close"},
                                 {"conn", id},
                                 {"code", m_ws.reason().code},
                                 {"text", std::string(m_ws.reason().reason.c_str())}});
        });
        // Beast fails the read of a message above this limit, here 64 MiB, which would end the
        // connection.
        m_ws.read_message_max(64 * 1024 * 1024);
        auto self = this->shared_from_this();
        // The peer is registered before its first read, so received deals with a client the server
        // knows. After a failed handshake it was not registered and is simply released.
        m_ws.async_accept(request, [self](const beast::error_code& error) {
            if (error) return;
            self->m_server.opened(self);
            self->read();
        });
    }

    void send(const std::string& text) override {
        // Texts offered after a close or drop, or to a quiet peer, vanish without an error to the
        // caller.
        if (m_closing || m_quiet) return;
        m_outgoing.push_back(text);
        // One entry means that nothing was being written. With more, the handler of the write
        // under way goes on to this text, which keeps writes from overlapping.
        if (m_outgoing.size() == 1) writeNext();
    }

    // A stream takes one write at a time, the close frame included: it follows the text being
    // written, and what was still queued is not sent. Reading goes on until the client's own
    // close, so that everything it wrote before it heard of the close is taken, as from a server
    // that loses nothing it was sent.
    void close(int code, const std::string& reason) override {
        // A second close changes nothing: the first code and reason stand.
        if (m_closing) return;
        m_closing = true;
        m_closeFrame = closeFrame(code, reason);
        if (m_outgoing.empty()) return writeCloseFrame();
        // The front is still being read by the write under way and must stay. With a, b and c
        // queued, a is completed, b and c are dropped, and the close frame follows a.
        m_outgoing.erase(m_outgoing.begin() + 1, m_outgoing.end());
    }

    // Ends the connection without a close frame, from this side only: the client reads its end
    // at once, and what it wrote before it did is still read until it ends its side too.
    void drop() override {
        // Makes send refuse further texts. The socket is shut down beneath the WebSocket and TLS
        // layers, so neither gets to say goodbye.
        m_closing = true;
        beast::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    // Counts the text being written too, as it is popped when its write completes.
    size_t unsent() const override { return m_outgoing.size(); }

    void go_quiet() override {
        if (m_quiet) return;
        // Set before the cancel below, so that the handler of the cancelled read sees it and
        // returns instead of reporting the connection closed a second time.
        m_quiet = true;
        // The read under way would answer the client's pings: it ends now, and no other starts.
        beast::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().cancel(ignored);
        // Kept open, and gone for the service, as for one that lost the link.
        m_server.stall(this->shared_from_this());
        // Takes the peer out of the server's lists as if its connection had ended; the reference
        // given to stall is what still keeps the socket.
        m_server.closed(this->shared_from_this());
    }

private:
    // One read is under way at a time, and the next starts after received has returned, so a
    // client's texts are handled in the order they came.
    void read() {
        m_ws.async_read(
            m_buffer, [self = this->shared_from_this()](const beast::error_code& error, size_t) {
                // Comes before the error check, because go_quiet has already told the server.
                if (self->m_quiet) return;
                if (error) return self->m_server.closed(self);
                const std::string text = beast::buffers_to_string(self->m_buffer.data());
                // The buffer has to be emptied, or the next message would be appended to this one.
                self->m_buffer.consume(self->m_buffer.size());
                self->m_server.record({{"kind", "text"}, {"conn", self->id}, {"text", text}});
                self->m_server.received(self, text);
                // While this delay runs nothing is read, so the client's further texts wait in the
                // socket. A delay of zero or less reads on at once.
                const int delayMs = self->m_server.read_delay_ms();
                if (delayMs <= 0) return self->read();
                after(self->m_ws.get_executor(), delayMs, [self] { self->read(); });
            });
    }

    // Writes the front of the queue and pops it in the handler, not before, since the write refers
    // to the string where it lies.
    void writeNext() {
        m_ws.text(true);
        m_ws.async_write(asio::buffer(m_outgoing.front()),
                         [self = this->shared_from_this()](const beast::error_code& error, size_t) {
                             if (error) return;
                             self->m_outgoing.pop_front();
                             if (!self->m_outgoing.empty()) return self->writeNext();
                             // Reached with an empty queue: a close asked for during the write has
                             // left its frame here to be sent last.
                             if (!self->m_closeFrame.empty()) self->writeCloseFrame();
                         });
    }

    // The stream's own close would discard what the client still sends before its answer, so
    // the frame is written by hand; the stream answers the client's close as its own.
    static std::string closeFrame(int code, const std::string& reason) {
        // A control frame carries at most 125 bytes, and the code takes two of them, which leaves
        // 123 for the reason.
        const std::string text = reason.substr(0, 123);
        // A final close frame without a mask, as a server sends it, with the code's high byte
        // first. Code 1000 with the reason "bye" gives 0x88, 5, 0x03, 0xE8 and the three letters.
        std::string frame{'\x88', static_cast<char>(2 + text.size()), static_cast<char>(code >> 8),
                          static_cast<char>(code & 0xff)};
        return frame + text;
    }

    // Writes to the layer below the WebSocket stream, which knows nothing of it, so no text may be
    // in the middle of its write. The empty handler keeps the peer, and with it the frame's bytes,
    // until they are out.
    void writeCloseFrame() {
        asio::async_write(m_ws.next_layer(), asio::buffer(m_closeFrame),
                          [self = this->shared_from_this()](const beast::error_code&, size_t) {});
    }

    stand_in_server& m_server;
    websocket::stream<Stream> m_ws;
    beast::flat_buffer m_buffer;
    // The front is the text being written, the rest waits in order; empty means that no text write
    // is under way.
    std::deque<std::string> m_outgoing;
    // Set by close and drop. It stops sending, while reading goes on.
    bool m_closing = false;
    bool m_quiet = false;
    // Empty until close is called, which is how the write handler knows whether a close frame is
    // due.
    std::string m_closeFrame;
};

// One accepted TCP connection until it is known what it asks for: a REST call or the upgrade.
template <class Stream>
class http_peer : public std::enable_shared_from_this<http_peer<Stream>> {
public:
    // The timer takes its executor from the stream member, which is declared before it and is
    // therefore already built.
    http_peer(stand_in_server& server, Stream&& stream)
        : m_server(server), m_stream(std::move(stream)), m_timer(m_stream.get_executor()) {}

    void start() {
        // A plain stream can read at once; a TLS one has to complete its handshake first, and a
        // failed handshake ends the peer without a reply.
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            readMore();
        } else {
            m_stream.async_handshake(
                asio::ssl::stream_base::server,
                [self = this->shared_from_this()](const beast::error_code& error) {
                    if (!error) self->readMore();
                });
        }
    }

private:
    // Reads up to 64 KiB at a time, into m_raw until complete opens the spool file and from then
    // on straight to disk, so a large upload is not held in memory.
    void readMore() {
        m_stream.async_read_some(
            asio::buffer(m_chunk),
            [self = this->shared_from_this()](const beast::error_code& error, size_t size) {
                if (error) return;
                if (self->m_spool.is_open()) {
                    self->m_spool.write(self->m_chunk.data(), static_cast<std::streamsize>(size));
                    self->m_spooled += size;
                } else {
                    self->m_raw.append(self->m_chunk.data(), size);
                }
                if (!self->complete()) {
                    // Tells a waiting client to send its body. When the whole body came along with
                    // the head, this is not reached and no interim reply goes out.
                    if (self->m_continuePending) return self->sendContinue();
                    return self->readMore();
                }
                self->m_spool.close();
                self->handle();
            });
    }

    // The request head is in, and as many body bytes as it announced. The body of a file
    // upload goes to disk as it arrives.
    bool complete() {
        // Once spooling, m_raw holds just the head, so the bytes on disk are what is counted
        // against the announced length.
        if (m_spool.is_open()) return m_spooled >= m_length;
        const auto headEnd = m_raw.find("\r\n\r\n");
        if (headEnd == std::string::npos) return false;
        // Header names may come in any case, so they are sought in a lowered copy. m_raw keeps the
        // original for the target, where case matters, and for the parser.
        std::string head = m_raw.substr(0, headEnd);
        for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Done once per request: m_raw is searched again after each chunk, and a second look would
        // raise the flag that sendContinue has cleared and send the interim reply again.
        if (!m_headSeen) {
            m_headSeen = true;
            m_continuePending = head.find("\r\nexpect: 100-continue") != std::string::npos;
        }
        // The 17 below is the length of this search text, line break and colon included; strtoull
        // skips the space after it. Without the field the length stays 0 and the request is
        // complete with its head.
        const auto field = head.find("\r\ncontent-length:");
        if (field != std::string::npos)
            m_length = std::strtoull(head.c_str() + field + 17, nullptr, 10);
        // The target lies between the first two spaces: "GET /a?b HTTP/1.1" gives "/a?b".
        const auto targetStart = m_raw.find(' ') + 1;
        const auto target = m_raw.substr(targetStart, m_raw.find(' ', targetStart) - targetStart);
        if (file_server::serves(target) && head.find("multipart/form-data") != std::string::npos) {
            m_spoolPath = m_server.files().spool_path();
            m_spool.open(m_spoolPath, std::ios::binary);
            // Body bytes that came in with the head go to the file first. With the head ending at
            // 300 and 1000 bytes read, 696 of them are body.
            m_spool.write(m_raw.data() + headEnd + 4,
                          static_cast<std::streamsize>(m_raw.size() - headEnd - 4));
            m_spooled = m_raw.size() - headEnd - 4;
            // Cut down to the head, which is what handle parses; the body stays on disk alone.
            m_raw.resize(headEnd + 4);
            return m_spooled >= m_length;
        }
        return m_raw.size() >= headEnd + 4 + m_length;
    }

    // Runs once the request is complete and picks one of three ways: an upgrade, a file server
    // request, or a reply made by serve. Text that does not parse ends the connection without an
    // answer.
    void handle() {
        // An upload is recorded by its parts, not its bytes.
        if (m_spoolPath.empty()) m_server.record({{"kind", "request"}, {"text", m_raw}});
        http::request_parser<http::string_body> parser;
        // Lets a single put go on from the head into the body; otherwise the parser would stop
        // after the head.
        parser.eager(true);
        // A spooled upload's body is on disk: the parser sees its head only.
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        beast::error_code error;
        parser.put(asio::buffer(m_raw), error);
        // The head announces a body the parser was not given, so its call for more is expected
        // here and is no failure.
        if (error == http::error::need_more && !m_spoolPath.empty()) error = {};
        if (error) return;
        auto request = parser.release();
        const std::string target(request.target());
        const bool signalling = target.rfind("/signalling", 0) == 0;
        if (websocket::is_upgrade(request) && (signalling || target.rfind("/websocket", 0) == 0)) {
            // Packed as a function so that it can run now or when control releases the held
            // handshakes. It moves the stream out of this peer, so it can run just once and
            // nothing here may use the stream afterwards.
            auto upgrade = [self = this->shared_from_this(), request, signalling]() mutable {
                auto client =
                    std::make_shared<ws_peer<Stream>>(self->m_server, std::move(self->m_stream));
                client->signalling = signalling;
                client->accept(std::move(request));
            };
            // Keeping the socket open without an answer leaves the client waiting.
            if (m_server.withhold_handshake()) return m_server.hold(std::move(upgrade));
            return upgrade();
        }
        // Paths that both the file server and the cloud disk claim go to the cloud disk, by way of
        // serve. The query is cut off because cloud_disk::serves is asked about the bare path.
        if (file_server::serves(target) && !cloud_disk::serves(target.substr(0, target.find('?'))))
            return serveFile(request, target);
        const auto reply =
            m_server.serve(std::string(request.method_string()), target, request.body());
        // The server's reference keeps this peer and its socket open while nothing is sent, so the
        // client waits for a reply.
        if (reply.fault == "stall") return m_server.stall(this->shared_from_this());
        if (reply.fault == "drop") return dropConnection();
        // A status fault changes the status line but keeps the body. The Content-Length below
        // counts the full body even when it is split, so the client knows that more is to come.
        const int status = reply.fault == "302" ? 302 : reply.fault == "500" ? 500 : reply.status;
        m_response = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                     (status == 302 ? "\r\nLocation: http://127.0.0.1:1/moved" : "") +
                     "\r\nContent-Type: " + reply.content_type +
                     "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                     "\r\nConnection: close\r\n\r\n" + reply.body;
        // A split reply sends its head and half its body, then the rest a moment later.
        m_rest = reply.fault == "split"
                     ? m_response.substr(m_response.size() - reply.body.size() / 2)
                     : std::string();
        // Takes the second part off the first. A body of 11 bytes leaves 6 here and 5 in m_rest;
        // one of 0 or 1 byte leaves m_rest empty, and the reply goes out in one write.
        m_response.resize(m_response.size() - m_rest.size());
        // Used without a delay too, in which case it fires at once. The response is a member
        // because the write reads it long after this function has returned.
        m_timer.expires_after(std::chrono::milliseconds(reply.delay_ms));
        m_timer.async_wait([self = this->shared_from_this()](const beast::error_code&) {
            asio::async_write(self->m_stream, asio::buffer(self->m_response),
                              [self](const beast::error_code& error, size_t) {
                                  if (error || self->m_rest.empty()) return self->finish();
                                  self->sendRest();
                              });
        });
    }

    // Both parts are written separately with a pause between them, and finish ends the reply
    // whether or not the second write worked.
    void sendRest() {
        m_timer.expires_after(std::chrono::milliseconds(kSplitPauseMs));
        m_timer.async_wait([self = this->shared_from_this()](const beast::error_code&) {
            asio::async_write(self->m_stream, asio::buffer(self->m_rest),
                              [self](const beast::error_code&, size_t) { self->finish(); });
        });
    }

    static const char* reason(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 302:
                return "Found";
            case 500:
                return "Internal Server Error";
            // 404 comes here.
            default:
                return "Not Found";
        }
    }

    // A client that asks before sending a large body is told to go on.
    void sendContinue() {
        // Cleared before the write, so the next incomplete read goes on reading instead of
        // answering again.
        m_continuePending = false;
        // Static, because the write refers to the text after this function has returned.
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(
            m_stream, asio::buffer(kContinue),
            [self = this->shared_from_this()](const beast::error_code& error, size_t) {
                if (!error) self->readMore();
            });
    }

    // A file server request: the reply's head, then its body or file in blocks, as scripted.
    void serveFile(const http::request<http::string_body>& request, const std::string& target) {
        json record{{"kind", "file"}};
        m_file = m_server.files().handle(std::string(request.method_string()), target,
                                         std::string(request[http::field::content_type]),
                                         request.body(), m_spoolPath, record);
        // The upload is announced before its reply is written, so others in the topic can be told
        // of the resource before the uploader has its answer.
        m_server.file_request(std::move(record));
        if (m_file.stall) return m_server.stall(this->shared_from_this());
        m_response = m_file.head + m_file.body;
        // A reply made of head and body alone leaves the source closed, and sendBlock then ends
        // the connection right after the first write.
        if (!m_file.file.empty()) m_source.open(m_file.file, std::ios::binary);
        m_timer.expires_after(std::chrono::milliseconds(m_file.delay_ms));
        m_timer.async_wait([self = this->shared_from_this()](const beast::error_code&) {
            asio::async_write(self->m_stream, asio::buffer(self->m_response),
                              [self](const beast::error_code& error, size_t) {
                                  if (!error) self->sendBlock();
                              });
        });
    }

    // Sends one block per call and calls itself from the write's handler. With a file_size of
    // 200000 and a drop_after of 100000 it sends 65536 and 34464 bytes, then finds nothing left
    // and drops the connection.
    void sendBlock() {
        const uint64_t left = std::min<uint64_t>(m_file.file_size, m_file.drop_after) - m_sent;
        if (!m_source.is_open() || left == 0) {
            // Fewer bytes sent than the file size means that the reply was cut short, so the
            // connection is broken off rather than ended in order.
            if (m_sent < m_file.file_size) return dropConnection();
            return finish();
        }
        m_source.read(m_block.data(),
                      static_cast<std::streamsize>(std::min<uint64_t>(left, m_block.size())));
        const auto size = static_cast<size_t>(m_source.gcount());
        // The source gave nothing although bytes were still due, as when the file on disk is
        // shorter than the size given.
        if (size == 0) return finish();
        // Inverts the very first byte, so 0x50 becomes 0xAF. The length stays right, and just a
        // check of the content can notice.
        if (m_sent == 0 && m_file.corrupt) m_block[0] = static_cast<char>(~m_block[0]);
        // Counted before the write completes; the next call, which works out what is left, comes
        // after it.
        m_sent += size;
        asio::async_write(
            m_stream, asio::buffer(m_block.data(), size),
            [self = this->shared_from_this()](const beast::error_code& error, size_t) {
                if (!error) self->sendBlock();
            });
    }

    // Closes both directions at once, so the client sees the connection end in the middle of a
    // reply or before one.
    void dropConnection() {
        beast::error_code ignored;
        beast::get_lowest_layer(m_stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(m_stream).socket().close(ignored);
    }

    // Ends the sending side alone, so the client can still read what was written. No handler holds
    // the peer after this, and the socket closes when it is destroyed.
    void finish() {
        beast::error_code ignored;
        beast::get_lowest_layer(m_stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    stand_in_server& m_server;
    Stream m_stream;
    asio::steady_timer m_timer;
    std::array<char, 64 * 1024> m_chunk{};
    std::string m_raw;
    std::string m_response;
    // The second write of a split reply.
    std::string m_rest;
    // Body bytes announced by the head; 0 when it names no length.
    uint64_t m_length = 0;
    bool m_headSeen = false;
    bool m_continuePending = false;
    // A file upload's body, written as it arrives.
    std::string m_spoolPath;
    std::ofstream m_spool;
    // Compared with m_length to find the end of an upload.
    uint64_t m_spooled = 0;
    // A file server reply and the file it sends.
    file_server::reply m_file;
    std::ifstream m_source;
    // File bytes sent so far, without the reply's head and body.
    uint64_t m_sent = 0;
    std::vector<char> m_block = std::vector<char>(64 * 1024);
};

}  // namespace

// A null TLS context makes a plain HTTP server: listen and accept look at it to choose the scheme
// and the stream type.
stand_in_server::stand_in_server(asio::io_context& io, std::shared_ptr<asio::ssl::context> tls)
    : m_tls(std::move(tls)), m_acceptor(io), m_relay(io) {}

// Binds to the loopback address alone. With port 0 the system picks a free port, which is why the
// bound port is read back and returned.
unsigned short stand_in_server::listen(unsigned short port) {
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(asio::socket_base::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen();
    // Opened before connections are accepted, as a signalling login is told the relay's port.
    m_relay.open();
    accept();
    const unsigned short bound = m_acceptor.local_endpoint().port();
    // Waits for the bound port, which is part of the origin.
    m_meeting.set_origin(std::string(m_tls ? "https" : "http") +
                         "://127.0.0.1:" + std::to_string(bound));
    return bound;
}

void stand_in_server::accept() {
    m_acceptor.async_accept([this](const beast::error_code& error, tcp::socket socket) {
        // An error ends the accepting for good, since the next accept is started at the bottom of
        // this handler.
        if (error) return;
        if (m_tls) {
            using tls_stream = beast::ssl_stream<beast::tcp_stream>;
            std::make_shared<http_peer<tls_stream>>(
                *this, tls_stream(beast::tcp_stream(std::move(socket)), *m_tls))
                ->start();
        } else {
            std::make_shared<http_peer<beast::tcp_stream>>(*this,
                                                           beast::tcp_stream(std::move(socket)))
                ->start();
        }
        accept();
    });
}

void stand_in_server::opened(const std::shared_ptr<peer>& client) {
    // Signalling connections stay out of m_peers, so board relays and control's targets pass them
    // by.
    if (client->signalling) return record({{"kind", "open"}, {"conn", client->id}});
    m_peers.insert(client);
    record({{"kind", "open"}, {"conn", client->id}});
}

void stand_in_server::closed(const std::shared_ptr<peer>& client) {
    m_signalling.closed(client);
    // Has to come before latest is asked below, which would otherwise find this very connection
    // and keep the session going. If the session has another connection, it is not ended.
    m_peers.erase(client);
    m_frontEnds.erase(client);
    m_meetingFrontEnds.erase(client);
    record({{"kind", "end"}, {"conn", client->id}});
    // What its board had is gone with the connection: until it joins again and gets its replay,
    // nothing is delivered that would land on the page it is about to replace.
    if (!client->session_id.empty() && !latest(client->session_id)) ended(client->session_id);
}

void stand_in_server::stall(std::shared_ptr<void> connection) {
    // Nothing in these functions takes an entry out again. The void pointer lets HTTP and
    // WebSocket peers of either stream type share the list.
    m_stalled.push_back(std::move(connection));
}

void stand_in_server::hold(std::function<void()> upgrade) {
    m_heldHandshakes.push_back(std::move(upgrade));
}

void stand_in_server::record(json entry) {
    m_records.push_back(std::move(entry));
}

void stand_in_server::file_request(json entry) {
    // Both values are read before the entry is moved into the records.
    const std::string added = entry.value("added", "");
    const std::string uploader = entry.value("session", "");
    record(std::move(entry));
    const auto topic = m_topics.find(uploader);
    // Without an added resource, or from a session in no topic, the request is just recorded.
    if (added.empty() || topic == m_topics.end()) return;
    // Those who have the resource's widget already fetch the file now; later ones get the widget
    // as ready.
    if (m_board.enabled()) m_board.resource_ready(topic->second, added);
    const std::string notice = mardusk::whiteboard::service::compress_message(
        json{{"resourceId", added}, {"resourceStatus", "Success"}}.dump());
    for (const auto& other : m_peers) {
        const auto otherTopic = m_topics.find(other->session_id);
        // Compares sessions, not connections, so a second connection of the uploader's session is
        // not told either.
        if (other->session_id != uploader && otherTopic != m_topics.end() &&
            otherTopic->second == topic->second)
            other->send(message(kResource, kResourceStatus, notice));
    }
}

void stand_in_server::received(const std::shared_ptr<peer>& client, const std::string& text) {
    // With lose_after at 2, two more texts are handled as usual; the third is recorded as lost and
    // the connection is dropped. The exchange clears the mark, so it works once.
    if (client->lose_next && client->lose_after > 0) {
        --client->lose_after;
    } else if (std::exchange(client->lose_next, false)) {
        record({{"kind", "lost"}, {"conn", client->id}});
        return client->drop();
    }
    if (client->signalling) return m_signalling.received(client, text);
    const json frame = json::parse(text, nullptr, false);
    // Text that is not JSON parses to a discarded value, which is no object, and is ignored here
    // without an answer.
    if (!frame.is_object() || !frame.contains("command") || !frame["command"].is_string() ||
        !frame.contains("params") || !frame["params"].is_array())
        return;
    const std::string command = frame["command"];
    const json& params = frame["params"];
    // A missing parameter or one that is not a string reads as empty, so the branches below need
    // no checks of their own.
    auto param = [&](size_t i) {
        return i < params.size() && params[i].is_string() ? params[i].get<std::string>()
                                                          : std::string();
    };
    if (command == "register") {
        on_register(client, params);
    } else if (command == "front_end") {
        // A front-end is no board client: out of m_peers, it gets minutes notices but no board or
        // chat traffic.
        m_peers.erase(client);
        m_frontEnds.insert(client);
    } else if (command == "meeting_front_end") {
        on_meeting_front_end(client, param(0));
    } else if (command == "minutes_command") {
        on_minutes_command(client, params.empty() ? json() : params[0]);
    } else if (command == "sync_action") {
        // Unpacked for the sender check and for the board's own use; what travels on is the text
        // as it came.
        const json action = unpacked_action(param(2));
        if (!sent_by_own_account(client, action)) return;
        // Without a remembered board the action goes straight to the topic's other connections.
        // With one it is stored first, and the delivery then takes what is due to each session
        // from the board.
        if (!m_board.enabled()) return relay(client, param(0), kBoardSync, 3, param(2));
        m_board.append(param(0), client->session_id, param(2), action);
        deliver_topic(param(0));
    } else if (command == "chat_message") {
        // Acknowledged first, even when the topic's room lookup below finds that the sender is in
        // none.
        client->send(message(kChat, kChatAck, param(1)));
        const auto room = m_chatRooms.find(param(0));
        if (room == m_chatRooms.end()) return;
        try {
            m_chats.add(room->second, mardusk::whiteboard::service::decompress_message(param(1)));
        } catch (const mardusk::whiteboard::service::message_codec_error&) {
            // Relayed as it came, but kept for no one.
        }
        // Goes by the room each session joined, so connections whose session is in no room hear
        // nothing.
        for (const auto& other : m_peers) {
            const auto otherRoom = m_chatRooms.find(other->session_id);
            if (other != client && otherRoom != m_chatRooms.end() &&
                otherRoom->second == room->second)
                other->send(message(kChat, kChatToRoom, param(1)));
        }
    } else if (command == "signal") {
        // The topic comes from the session's join, not from the message; a session in no topic
        // signals to no one.
        const auto topic = m_topics.find(client->session_id);
        if (topic != m_topics.end()) relay(client, topic->second, kSignal, 0, param(0));
    }
}

void stand_in_server::on_register(const std::shared_ptr<peer>& client, const json& params) {
    // The session and account are stored even when no reply is due, since relays find their
    // receivers by session and the sender check uses the account.
    if (!params.empty() && params[0].is_string()) client->session_id = params[0];
    if (params.size() > 1 && params[1].is_string()) client->account = params[1];
    // No reply is scripted, so the client is left waiting.
    if (!m_registerReply) return;
    const std::string reply = message(kRegisterReply, *m_registerReply, "");
    if (m_registerDelayMs <= 0) return client->send(reply);
    // Capturing the client keeps it alive until the reply is due, even if its connection ends
    // meanwhile.
    after(m_acceptor.get_executor(), m_registerDelayMs, [client, reply] { client->send(reply); });
}

bool stand_in_server::sent_by_own_account(const std::shared_ptr<peer>& client, const json& action) {
    // An empty sender is refused without a comparison. A refused action is recorded with both
    // accounts and goes no further.
    const std::string sender = textAt(action, "senderId");
    // The engine writes the account it was given in its printed form.
    if (!sender.empty() && VLCore::Guid(sender) == VLCore::Guid(client->account)) return true;
    record({{"kind", "refused"},
            {"conn", client->id},
            {"sender", sender},
            {"account", client->account}});
    return false;
}

void stand_in_server::on_minutes_command(const std::shared_ptr<peer>&, const json& data) {
    const json notice = m_meeting.minutes().apply(data);
    // Recorded even when there is no notice, so the command shows up in the records either way.
    record({{"kind", "minutes"}, {"command", data}, {"notice", notice}});
    if (notice.is_null()) return;
    // Every front-end hears every answer, its sender too: that is how the sender learns where
    // the server placed its edit among the others', or that it was refused.
    const std::string text = json{{"minutesNotice", notice}}.dump();
    for (const auto& front : m_frontEnds) {
        // Held notices keep their order and do not keep a front-end alive: the release locks the
        // stored pointer and skips those that have gone.
        if (m_holdMinutes)
            m_heldMinutes.emplace_back(front, text);
        else
            front->send(text);
    }
}

void stand_in_server::send_first_page(const std::string& sessionId) {
    // The participant joins the chat room once it has entered the topic, ready for its content.
    // A remembered board sends its page with the join's replay instead.
    const auto topic = m_topics.find(sessionId);
    if (m_board.enabled() || topic == m_topics.end() || !m_pagedTopics.count(topic->second)) return;
    // Built once and sent to each connection of the session.
    const std::string page = message(kBoardSync, 3, first_page_payload(topic->second));
    for (const auto& client : m_peers)
        if (client->session_id == sessionId) client->send(page);
}

// Leaves out the sending connection alone, so another connection of the same session in that topic
// still gets the message.
void stand_in_server::relay(const std::shared_ptr<peer>& from, const std::string& topicId, int type,
                            int subType, const std::string& data) {
    for (const auto& other : m_peers) {
        const auto topic = m_topics.find(other->session_id);
        if (other != from && topic != m_topics.end() && topic->second == topicId)
            other->send(message(type, subType, data));
    }
}

stand_in_server::http_reply stand_in_server::serve(const std::string& method,
                                                   const std::string& target,
                                                   const std::string& body) {
    const auto queryStart = target.find('?');
    const std::string path = target.substr(0, queryStart);
    // A GET brings its values in the query and other methods in the body, whose query part is then
    // ignored.
    const auto values = parse_form(
        method == "GET" && queryStart != std::string::npos ? target.substr(queryStart + 1) : body);
    auto value = [&](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    http_reply reply;
    // The answer for paths that merely change state, such as joining or leaving.
    reply.body = "{\"state\":true}";
    if (path == "/Velorin/meeting/join") {
        joined(value("sessionId"), value("topicId"));
    } else if (path == "/Velorin/meeting/leave") {
        // Erased before ended, which may deliver to the whole topic: the leaving session must no
        // longer be counted in it.
        m_topics.erase(value("sessionId"));
        ended(value("sessionId"));
    } else if (path == "/Velorin/chat/joinChatRoom") {
        m_chatRooms[value("sessionId")] = value("chatRoomId");
        // Runs after the room is noted, and sends something just for a paged topic without a
        // remembered board.
        send_first_page(value("sessionId"));
    } else if (path == "/Velorin/chat/leaveChatRoom") {
        m_chatRooms.erase(value("sessionId"));
    } else if (path == "/Velorin/chat/getChatList") {
        reply.body = m_chats.list(value("chatRoomId"), value("messageId"));
    } else if (const auto demo = on_demo_call(path, values)) {
        reply.body = *demo;
    } else if (path == kQrPicturePath) {
        reply.body = qr_picture_png(value("text"));
        // An empty picture means that the text could not be made into a code.
        reply.status = reply.body.empty() ? 404 : 200;
        reply.content_type = "image/png";
    } else if (cloud_disk::serves(path)) {
        reply.body = m_cloudDisk.handle(path, values);
    } else if (meeting_server::serves(path)) {
        const auto answer = m_meeting.handle(path, values);
        reply.status = answer ? 200 : 404;
        reply.body = answer.value_or("{\"state\":false}");
        // The events hear of the call after the meeting server has handled it, whether or not it
        // had an answer.
        tell(m_events.called(path, values));
    } else if (path != "/Velorin/backpass/file") {
        reply.status = 404;
        reply.body = "{\"state\":false}";
    }
    // Scripted last: the handler has already run, so a join still counts even when its reply is
    // replaced, delayed or made to fail.
    const auto override = m_overrides.find(path);
    if (override != m_overrides.end()) {
        if (override->second.body) reply.body = *override->second.body;
        reply.delay_ms = override->second.delay_ms;
        reply.fault = override->second.fault;
    }
    return reply;
}

// A session that reconnects can have two connections here while the end of the old one is still on
// its way; the higher id is the newer.
std::shared_ptr<peer> stand_in_server::latest(const std::string& session) const {
    std::shared_ptr<peer> found;
    for (const auto& client : m_peers)
        if (client->session_id == session && (!found || client->id > found->id)) found = client;
    return found;
}

void stand_in_server::deliver(const std::string& session) {
    const auto client = latest(session);
    // Without a connection the replay waits for the next join.
    if (!client) return;
    if (const auto replay = m_board.replay(session))
        for (const auto& data : *replay) client->send(message(kBoardSync, 3, data));
    // Follows the replay, so that what is due lands on the page the replay set up.
    for (const auto& data : m_board.due(session)) client->send(message(kBoardSync, 3, data));
}

// Goes through sessions rather than connections, the acting one included; the board decides what
// is due to each.
void stand_in_server::deliver_topic(const std::string& topic) {
    for (const auto& member : m_topics)
        if (member.second == topic) deliver(member.first);
}

void stand_in_server::ended(const std::string& session) {
    m_board.left(session);
    // Withdrawing the session's live videos changes topics others are in, so each of those is
    // delivered at once and not with its next action.
    for (const std::string& topic : m_board.withdraw_live_videos(session)) deliver_topic(topic);
}

void stand_in_server::joined(const std::string& session, const std::string& topic) {
    // Noted even without a remembered board, because relay finds its receivers in this map.
    m_topics[session] = topic;
    if (!m_board.enabled()) return;
    m_board.joined(session, topic);
    // Captures the session, not a connection, so the replay goes to whichever connection is the
    // newest once the delay is over.
    after(m_acceptor.get_executor(), kReplayDelayMs, [this, session] { deliver(session); });
}

// Returns a list of its own, so that callers can go on looping while an action such as go_quiet
// takes a client out of m_peers.
std::vector<std::shared_ptr<peer>> stand_in_server::targets(const std::string& to) const {
    std::vector<std::shared_ptr<peer>> found;
    for (const auto& client : m_peers)
        if (to == "*" || client->session_id == to) found.push_back(client);
    return found;
}

json stand_in_server::control(const json& command) {
    const std::string name = command.value("cmd", "");
    // Each part answers null for a command that is not its own, so the first one that knows the
    // command ends the search.
    if (json answer = m_files.control(command); !answer.is_null()) return answer;
    if (json answer = m_meeting.control(command); !answer.is_null()) return answer;
    if (json answer = m_cloudDisk.control(command); !answer.is_null()) return answer;
    if (json answer = m_relay.control(command); !answer.is_null()) return answer;
    if (json answer = m_signalling.control(command); !answer.is_null()) return answer;
    if (name == "register") {
        // A subType that is not an integer, such as null, switches the register reply off.
        m_registerReply = command["subType"].is_number_integer()
                              ? std::optional<int>(command["subType"].get<int>())
                              : std::nullopt;
        m_registerDelayMs = command.value("delayMs", 0);
    } else if (name == "page") {
        const std::string topic = command.value("topicId", "");
        if (command.value("serve", true))
            m_pagedTopics.insert(topic);
        else
            m_pagedTopics.erase(topic);
    } else if (name == "board") {
        // The page a joining session gets; from now on joins replay the topic's actions.
        m_board.set_page(command.value("page", json::object()));
    } else if (name == "hold") {
        const std::string session = command.value("session", "");
        m_board.hold(session, command.value("hold", false));
        // Delivers at once, so a released session does not have to wait for the topic's next
        // action.
        deliver(session);
    } else if (name == "minutesHold") {
        m_holdMinutes = command.value("hold", false);
        if (!m_holdMinutes) {
            for (const auto& [front, text] : m_heldMinutes)
                if (const auto open = front.lock()) open->send(text);
            m_heldMinutes.clear();
        }
    } else if (name == "liveStream") {
        m_events.set_live_stream(command.value("topicId", ""), command.value("on", true));
    } else if (name == "boardStatus") {
        return {{"ok", true}, {"status", m_board.status()}};
    } else if (name == "readDelay") {
        m_readDelayMs = command.value("delayMs", 0);
    } else if (name == "handshake") {
        m_withholdHandshake = command.value("hold", false);
        // The flag is already off here, so upgrades that arrive from now on are not held again.
        if (!m_withholdHandshake) {
            for (auto& upgrade : m_heldHandshakes) upgrade();
            m_heldHandshakes.clear();
        }
    } else if (name == "http") {
        // Replaces the path's body, delay and fault together; a command that names just the path
        // leaves the reply as serve made it.
        http_override& override = m_overrides[command.value("path", "")];
        override.body = command.contains("body") && command["body"].is_string()
                            ? std::optional<std::string>(command["body"].get<std::string>())
                            : std::nullopt;
        override.delay_ms = command.value("delayMs", 0);
        override.fault = command.value("fault", "");
    } else if (name == "push" || name == "send" || name == "drop" || name == "close" ||
               name == "lose" || name == "quiet") {
        // Chosen once for the whole command. "*" takes the connections in m_peers, so signalling
        // and front-end ones are not reached.
        const auto clients = targets(command.value("to", "*"));
        for (const auto& client : clients) {
            if (name == "push" && command.value("data", json()).is_array())
                for (const auto& data : command["data"])
                    client->send(message(command.value("type", 0), command.value("subType", 0),
                                         data.get<std::string>()));
            else if (name == "push")
                client->send(message(command.value("type", 0), command.value("subType", 0),
                                     command.value("data", "")));
            else if (name == "send")
                client->send(command.value("text", ""));
            else if (name == "drop")
                client->drop();
            else if (name == "lose" && command.value("off", false))
                client->lose_next = false;
            else if (name == "lose")
                client->lose_next = true, client->lose_after = command.value("after", 0);
            else if (name == "quiet")
                client->go_quiet();
            else
                client->close(command.value("code", 1000), command.value("reason", ""));
        }
        // The number of connections chosen, which is 0 when no session matched; it does not tell
        // whether a text was delivered.
        return {{"ok", true}, {"count", clients.size()}};
    } else if (name == "records") {
        // Hands out a copy and keeps the records; "clear" is what empties them.
        return {{"ok", true}, {"records", m_records}};
    } else if (name == "clear") {
        m_records = json::array();
    } else if (name == "forgetChats") {
        m_chats.clear();
    } else if (name == "unsent") {
        size_t texts = 0;
        for (const auto& client : targets(command.value("to", "*"))) texts += client->unsent();
        return {{"ok", true}, {"texts", texts}};
    } else if (name == "peers") {
        json sessions = json::array();
        // A connection that has not registered a session shows up as an empty text.
        for (const auto& client : m_peers) sessions.push_back(client->session_id);
        return {{"ok", true}, {"sessions", sessions}};
    } else {
        return {{"ok", false}, {"error", "unknown command"}};
    }
    return {{"ok", true}};
}

}  // namespace velorin_tools
