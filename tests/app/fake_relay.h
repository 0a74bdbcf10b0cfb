#pragma once

#include <netinet/in.h>

#include <string>

namespace VLTest {

// A media relay of the test's own on 127.0.0.1 UDP, to speak to the engine as no real one would.
class fake_relay {
public:
    fake_relay();
    ~fake_relay();
    fake_relay(const fake_relay&) = delete;
    fake_relay& operator=(const fake_relay&) = delete;

    int port() const { return m_port; }
    // The next control message from the engine (its RTP passes by), whose sender is then the
    // one answered; empty after 5 s without one.
    std::string receive();
    void send(const std::string& bytes);

private:
    int m_socket;
    int m_port = 0;
    sockaddr_in m_engine{};
};

}  // namespace VLTest
