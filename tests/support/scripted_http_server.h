#pragma once

#include "support/test_certificates.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VLTest {

// A one-thread HTTP server on 127.0.0.1 (an ephemeral port, plain or TLS) that answers each
// request with the raw bytes its handler returns and then closes the connection. Raw answers
// script faults: a short body, no length, a bad status, a body that never ends.
class ScriptedHttpServer {
public:
    // Given the raw request (head and body); returns the raw response. An empty answer keeps
    // the connection open without a byte until the server is destroyed: a stalled server.
    using Handler = std::function<std::string(const std::string& request)>;
    // Sends raw bytes of the response; false once the client has gone or the server stops.
    using Send = std::function<bool(const std::string& bytes)>;
    // Writes the response piece by piece, for as long as it likes.
    using Writer = std::function<void(const std::string& request, const Send& send)>;

    // With certificates it speaks TLS only.
    explicit ScriptedHttpServer(Handler handler, const TestCertificates* tls = nullptr);
    explicit ScriptedHttpServer(Writer writer, const TestCertificates* tls = nullptr);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::string port() const { return std::to_string(m_port); }
    std::vector<std::string> requests() const;
    // Bytes of responses sent so far, over all connections.
    uint64_t bytesSent() const { return m_bytesSent.load(); }

private:
    struct Io;
    void serve();
    template <class Stream>
    void answer(Stream& stream);

    bool stopping() const;

    Writer m_writer;
    bool m_tls;
    std::unique_ptr<Io> m_io;
    unsigned short m_port = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::vector<std::string> m_requests;
    std::atomic<uint64_t> m_bytesSent{0};
    std::thread m_thread;
};

// "HTTP/1.1 <code> X" with a Content-Length and the body.
std::string httpResponse(int code, const std::string& body,
                         const std::string& contentType = "application/json");

}  // namespace VLTest
