/*
 * Opens a TCP connection to the loopback address, performs the WebSocket upgrade and then writes
 * and reads frames as raw bytes. Everything sent goes through send_all, while the head and the
 * payload are separate calls, so the announced length and the bytes that follow may differ. Reads
 * after the upgrade poll in slices of 50 ms against a steady-clock deadline. read_until throws
 * away what it receives, whereas next_frame takes exactly one frame, so next_frame finds a frame's
 * start only if earlier reads stopped at a frame's end.
 */
#include "app/raw_host_link_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace VLTest {

namespace {

// The final-fragment bit 0x80 together with the opcode, 1 for text and 8 for close.
constexpr unsigned char kFinText = 0x81;
constexpr unsigned char kClose = 0x88;
constexpr unsigned char kMasked = 0x80;
// A send that cannot go on for this long gives up: the server no longer reads.
constexpr int kSendWaitMs = 2000;

}  // namespace

RawHostLinkClient::RawHostLinkClient(uint16_t port, int receiveBuffer) {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0) return;
    // Set before connect, since TCP settles its window scaling during the handshake.
    if (receiveBuffer > 0)
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    timeval wait{kSendWaitMs / 1000, (kSendWaitMs % 1000) * 1000};
    setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    // Bounds the wait for each byte of the upgrade's answer; a silent server leaves m_upgraded
    // false.
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    const std::string upgrade =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!send_all(upgrade.data(), upgrade.size())) return;
    // The answer's head only, byte by byte, so that nothing after it is taken.
    std::string answer;
    char byte = 0;
    while (answer.find("\r\n\r\n") == std::string::npos && recv(m_socket, &byte, 1, 0) == 1)
        answer += byte;
    m_upgraded = answer.rfind("HTTP/1.1 101", 0) == 0;
}

RawHostLinkClient::~RawHostLinkClient() {
    if (m_socket >= 0) close(m_socket);
}

bool RawHostLinkClient::send_all(const char* bytes, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
        // would end the test process.
        const ssize_t sent = send(m_socket, bytes, size, MSG_NOSIGNAL);
        // Also reached when the send timeout expires; part of the bytes may have gone out by then.
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool RawHostLinkClient::send_frame_head(uint64_t length) {
    std::string head(1, static_cast<char>(kFinText));
    // The length takes the shortest of three forms, big-endian: 5 fits the second byte, 300 is
    // sent as 126 then 0x01 0x2c, and 70000 as 127 then eight bytes ending in 0x01 0x11 0x70.
    if (length < 126) {
        head += static_cast<char>(kMasked | length);
    } else if (length <= 0xffff) {
        head += static_cast<char>(kMasked | 126);
        head += static_cast<char>(length >> 8);
        head += static_cast<char>(length & 0xff);
    } else {
        head += static_cast<char>(kMasked | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            head += static_cast<char>((length >> shift) & 0xff);
    }
    head += std::string(4, '\0');  // the mask key
    return send_all(head.data(), head.size());
}

bool RawHostLinkClient::send_payload(const char* bytes, size_t size) {
    return send_all(bytes, size);
}

bool RawHostLinkClient::send_text(const std::string& text) {
    return send_frame_head(text.size()) && send_payload(text.data(), text.size());
}

RawHostLinkClient::heard RawHostLinkClient::read_until(unsigned char opcode, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{m_socket, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        unsigned char buffer[4096];
        const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
        // An orderly close and a reset both count as the end; other errors, such as a timeout,
        // count as nothing heard.
        if (got <= 0) return got == 0 || errno == ECONNRESET ? heard::end : heard::nothing;
        // The server's frames are unmasked and, read from the start, begin with their opcode.
        if (buffer[0] == opcode) return heard::frame;
    }
    return heard::nothing;
}

bool RawHostLinkClient::closed_by_server(int timeoutMs) {
    return read_until(kClose, timeoutMs) != heard::nothing;
}

bool RawHostLinkClient::read_exactly(char* into, size_t size, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{m_socket, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        const ssize_t got = recv(m_socket, into, size, 0);
        if (got <= 0) return false;
        into += got;
        size -= static_cast<size_t>(got);
    }
    return size == 0;
}

std::string RawHostLinkClient::next_frame(int timeoutMs) {
    unsigned char head[2];
    if (!read_exactly(reinterpret_cast<char*>(head), 2, timeoutMs)) return {};
    uint64_t length = head[1] & 0x7f;
    const int extended = length == 126 ? 2 : length == 127 ? 8 : 0;
    if (extended > 0) {
        unsigned char bytes[8];
        if (!read_exactly(reinterpret_cast<char*>(bytes), extended, timeoutMs)) return {};
        length = 0;
        // With the bytes 0x01 0x2c the length goes from 0 to 1 to 300.
        for (int i = 0; i < extended; ++i) length = length << 8 | bytes[i];
    }
    std::string payload(length, '\0');
    // Each of the reads has its own timeoutMs, and a frame without payload gives the same empty
    // string as a failed read.
    return read_exactly(payload.data(), payload.size(), timeoutMs) ? payload : std::string();
}

}  // namespace VLTest
