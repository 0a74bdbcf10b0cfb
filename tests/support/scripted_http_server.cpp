/*
 * Runs a small HTTP server on its own thread for tests, serving one connection at a time. Each
 * accepted connection is read as one full request, recorded, and handed to the writer, which sends
 * the answer through a callback. A handler that returns a whole response is wrapped as such a
 * writer. The stop flag and the recorded requests share one lock; the destructor sets the flag,
 * wakes whatever waits and joins the thread.
 */
#include "support/scripted_http_server.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <algorithm>

namespace VLTest {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The value of a header in a raw head, "" when absent (names compared without case).
std::string headerValue(const std::string& head, const std::string& name) {
    // Only the search uses the lower-case copy; the value is cut from the original, so its case is
    // kept. The leading line break makes the name match only at the start of a line.
    const std::string lower = lowerCase(head);
    const size_t at = lower.find("\r\n" + lowerCase(name) + ":");
    if (at == std::string::npos) return std::string();
    // The 3 skips the line break before the name and the colon after it: a match at 20 for Expect
    // starts the value search at 29. For an empty value the search stops at the line's end and
    // gives an empty string.
    const size_t start = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

struct ScriptedHttpServer::Io {
    // The acceptor is built from the context, so the context must stay declared first. Port 0 lets
    // the system pick a free one.
    asio::io_context context;
    tcp::acceptor acceptor{context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    asio::ssl::context tls{asio::ssl::context::tls_server};
};

std::string httpResponse(int code, const std::string& body, const std::string& contentType) {
    return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler, const TestCertificates* tls)
    : ScriptedHttpServer(Writer([this, handler = std::move(handler)](const std::string& request,
                                                                     const Send& send) {
                             const std::string response = handler(request);
                             if (!response.empty()) {
                                 send(response);
                                 return;
                             }
                             std::unique_lock<std::mutex> lock(m_lock);
                             // Holds the server's only thread, so no other client is served until
                             // the destructor sets the flag.
                             m_stopped.wait(lock, [this] { return m_stopping; });
                         }),
                         tls) {}

ScriptedHttpServer::ScriptedHttpServer(Writer writer, const TestCertificates* tls)
    : m_writer(std::move(writer)), m_tls(tls != nullptr), m_io(std::make_unique<Io>()) {
    if (tls) {
        m_io->tls.use_certificate_chain_file(tls->serverChainFile);
        m_io->tls.use_private_key_file(tls->serverKeyFile, asio::ssl::context::pem);
    }
    m_port = m_io->acceptor.local_endpoint().port();
    // Started last, because the thread at once uses the acceptor, the certificates and the writer.
    m_thread = std::thread([this] { serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_stopped.notify_all();
    // Wakes the blocking accept; the loop then sees the stop.
    boost::system::error_code error;
    tcp::socket waker(m_io->context);
    waker.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_port), error);
    // Waits for a running writer too, so a writer that loops must end once its send returns false.
    m_thread.join();
}

bool ScriptedHttpServer::stopping() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stopping;
}

std::vector<std::string> ScriptedHttpServer::requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void ScriptedHttpServer::serve() {
    for (;;) {
        tcp::socket socket(m_io->context);
        boost::system::error_code error;
        m_io->acceptor.accept(socket, error);
        // Tested before the error, so that the destructor's own connection ends the loop and is
        // not answered as a client.
        if (stopping()) return;
        if (error) continue;
        try {
            if (m_tls) {
                asio::ssl::stream<tcp::socket> stream(std::move(socket), m_io->tls);
                stream.handshake(asio::ssl::stream_base::server);
                answer(stream);
                stream.shutdown(error);
            } else {
                answer(socket);
                socket.shutdown(tcp::socket::shutdown_both, error);
            }
        } catch (const std::exception&) {
            // A client that gave up or refused our certificate: wait for the next one.
        }
    }
}

template <class Stream>
void ScriptedHttpServer::answer(Stream& stream) {
    std::string request;
    // This may read past the blank line, so the buffer can already hold part of the body; headEnd
    // counts only the head.
    const size_t headEnd = asio::read_until(stream, asio::dynamic_buffer(request), "\r\n\r\n");
    const std::string head = request.substr(0, headEnd);
    // A client that sent this header may hold back its body until it gets the interim reply, so it
    // must go out before the body is read.
    if (lowerCase(headerValue(head, "Expect")) == "100-continue")
        asio::write(stream, asio::buffer(std::string("HTTP/1.1 100 Continue\r\n\r\n")));
    if (lowerCase(headerValue(head, "Transfer-Encoding")) == "chunked") {
        // The search covers the head as well, so an empty chunked body is found too, using the
        // line break that ends the head. The chunk framing stays in the recorded request.
        asio::read_until(stream, asio::dynamic_buffer(request), "\r\n0\r\n\r\n");
    } else {
        const std::string length = headerValue(head, "Content-Length");
        const size_t bodySize = length.empty() ? 0 : std::stoul(length);
        if (request.size() < headEnd + bodySize) {
            // With a head of 100 bytes, a length of 50 and 120 bytes already read, 30 are missing
            // and are read in from index 120.
            const size_t missing = headEnd + bodySize - request.size();
            const size_t start = request.size();
            request.resize(headEnd + bodySize);
            asio::read(stream, asio::buffer(&request[start], missing));
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Recorded before the answer, so a test can see a request whose answer stalls; one cut off
        // in its body throws earlier and is not recorded.
        m_requests.push_back(request);
    }
    // The callback refers to this connection's stream, so a writer must not keep it after
    // returning.
    m_writer(request, [this, &stream](const std::string& bytes) {
        if (stopping()) return false;
        boost::system::error_code error;
        m_bytesSent += asio::write(stream, asio::buffer(bytes), error);
        return !error;
    });
}

}  // namespace VLTest
