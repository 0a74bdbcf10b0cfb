#include "conference/gst/relay_link.h"

#include <QDebug>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace velorin::conference::gst {

namespace {

// Larger than any RTP packet or control message the relay sends.
constexpr size_t kDatagramLimit = 65536;
// How often the receiving thread looks whether it should end.
constexpr int kPollMs = 50;

}  // namespace

relay_link::relay_link(receive_callback received) : m_received(std::move(received)) {}

relay_link::~relay_link() {
    m_stopping = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_socket >= 0) ::close(m_socket);
}

bool relay_link::open(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        qWarning() << "media relay address does not resolve";
        return false;
    }
    for (addrinfo* candidate = found; candidate && m_socket < 0; candidate = candidate->ai_next) {
        const int made = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                                  candidate->ai_protocol);
        if (made < 0) continue;
        // Connected: the socket takes datagrams from the relay only.
        if (::connect(made, candidate->ai_addr, candidate->ai_addrlen) == 0)
            m_socket = made;
        else
            ::close(made);
    }
    freeaddrinfo(found);
    if (m_socket < 0) {
        qWarning() << "media relay: no socket";
        return false;
    }
    m_thread = std::thread([this] { receive_loop(); });
    return true;
}

void relay_link::send(const void* data, size_t size) {
    if (m_socket >= 0) ::send(m_socket, data, size, MSG_NOSIGNAL);
}

void relay_link::receive_loop() {
    std::vector<uint8_t> buffer(kDatagramLimit);
    pollfd watched{m_socket, POLLIN, 0};
    while (!m_stopping) {
        if (::poll(&watched, 1, kPollMs) <= 0) continue;
        const ssize_t size = ::recv(m_socket, buffer.data(), buffer.size(), 0);
        // A refused send before the relay listened shows up here; the link stays.
        if (size <= 0) continue;
        m_received(buffer.data(), static_cast<size_t>(size));
    }
}

}  // namespace velorin::conference::gst
