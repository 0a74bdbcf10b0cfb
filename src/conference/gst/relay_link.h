#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace velorin::conference::gst {

// The engine's UDP link to the media relay: RTP packets and the relay's JSON control messages
// share one socket. Received datagrams are handed to the callback on the link's own thread.
class relay_link {
public:
    using receive_callback = std::function<void(const uint8_t* data, size_t size)>;

    explicit relay_link(receive_callback received);
    // Stops the receiving thread; no callback runs afterwards.
    ~relay_link();
    relay_link(const relay_link&) = delete;
    relay_link& operator=(const relay_link&) = delete;

    // False (logged) when the address does not resolve or no socket can be made.
    bool open(const std::string& host, int port);
    // Any thread.
    void send(const void* data, size_t size);
    void send(const std::string& text) { send(text.data(), text.size()); }

private:
    void receive_loop();

    receive_callback m_received;
    int m_socket = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace velorin::conference::gst
