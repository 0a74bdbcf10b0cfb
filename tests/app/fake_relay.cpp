/*
 * Stands at the far end of a UDP path on loopback. The constructor lets the kernel pick the port,
 * and receive() stores the sender of the last datagram read, which send() then answers, so a
 * send() needs a receive() before it.
 */
#include "app/fake_relay.h"

#include "conference/gst/rtp_packet.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VLTest {

fake_relay::fake_relay() : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t size = sizeof local;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size);
    m_port = ntohs(local.sin_port);
    timeval limit{5, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

fake_relay::~fake_relay() {
    ::close(m_socket);
}

std::string fake_relay::receive() {
    char buffer[2048];
    while (true) {
        // recvfrom overwrites size with the length of the address, so it is set afresh for each
        // datagram.
        socklen_t size = sizeof m_engine;
        const ssize_t got = ::recvfrom(m_socket, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&m_engine), &size);
        // A timeout, an error and an empty datagram end alike, in an empty string.
        if (got <= 0) return std::string();
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
        if (!velorin::conference::gst::read_rtp_header(bytes, static_cast<size_t>(got)).valid)
            return std::string(buffer, static_cast<size_t>(got));
    }
}

void fake_relay::send(const std::string& bytes) {
    ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&m_engine),
             sizeof m_engine);
}

}  // namespace VLTest
