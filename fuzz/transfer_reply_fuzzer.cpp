// Replies as the libcurl client takes them: libcurl reads the input as the server's bytes over a
// loopback connection, with the client's reply body attached, held in memory or written to a
// file as the first byte's lowest bit says. The reply is in the socket whole and its sender has
// closed before libcurl reads, so no run waits on anything.
#include "networking/reply_body.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using mardusk::whiteboard::networking::reply_body;

// Small, so that seeds of a few kilobytes reach it.
constexpr uint64_t kBodyLimit = 4096;
// Well inside what the server's end holds unsent.
constexpr size_t kMaxReply = 32768;
constexpr int kSendBuffer = 262144;

// The server's side: one listener for the process, one accepted connection per run.
struct ReplyServer {
    int listener = -1;
    uint16_t port = 0;
    const uint8_t* reply = nullptr;
    size_t size = 0;
    int connection = -1;
};

bool listen(ReplyServer& server) {
    server.listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (server.listener < 0 ||
        ::bind(server.listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(server.listener, 1) != 0 ||
        ::getsockname(server.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    server.port = ntohs(address.sin_port);
    return true;
}

// Once libcurl is connected and before it sends the request: the whole reply goes out, then the
// server's sending side closes.
int sendReply(void* data, char*, char*, int, int) {
    auto& server = *static_cast<ReplyServer*>(data);
    server.connection = ::accept(server.listener, nullptr, nullptr);
    if (server.connection < 0) std::abort();
    ::setsockopt(server.connection, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof(kSendBuffer));
    const uint8_t* at = server.reply;
    size_t left = server.size;
    while (left > 0) {
        const ssize_t sent = ::send(server.connection, at, left, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent <= 0) std::abort();
        at += sent;
        left -= static_cast<size_t>(sent);
    }
    ::shutdown(server.connection, SHUT_WR);
    return CURL_PREREQFUNC_OK;
}

// A reset, not a close: a long run would otherwise use up the ports in waiting connections.
void reset(int connection) {
    const linger immediately{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &immediately, sizeof(immediately));
    ::close(connection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReplyServer server;
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK && listen(server);
    static FILE* const sink = std::fopen("/dev/null", "wb");
    static const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/x";
    if (!ready || !sink) std::abort();
    if (size == 0 || size > kMaxReply) return 0;
    server.reply = data + 1;
    server.size = size - 1;
    server.connection = -1;

    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 2000L);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, sendReply);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &server);
    const auto body = (data[0] & 1) ? std::make_unique<reply_body>(kBodyLimit, sink)
                                    : std::make_unique<reply_body>(kBodyLimit);
    body->attach(curl);
    const CURLcode code = curl_easy_perform(curl);
    if (server.connection < 0) std::abort();
    reset(server.connection);
    curl_easy_cleanup(curl);

    if (body->size() > kBodyLimit || body->text().size() > kBodyLimit) std::abort();
    // A refused body is always a failure.
    if (body->refused(code) && body->failure(code).empty()) std::abort();
    return 0;
}
