#pragma once

#include <cstdint>
#include <string>

namespace VLTest {

// A front-end that speaks the WebSocket protocol by hand over a plain blocking socket, so that it
// can do what no well-behaved client does: announce a frame of any length, send frames without
// ever reading the replies. Its sends give up after a short wait; call them from a thread of its
// own while the test's thread runs the server's event loop.
class RawHostLinkClient {
public:
    // Connects and upgrades the connection. A small receive buffer makes the server's replies
    // back up after a few kilobytes once the client stops reading.
    explicit RawHostLinkClient(uint16_t port, int receiveBuffer = 0);
    ~RawHostLinkClient();
    RawHostLinkClient(const RawHostLinkClient&) = delete;
    RawHostLinkClient& operator=(const RawHostLinkClient&) = delete;

    bool upgraded() const { return m_upgraded; }
    // One whole text frame, masked as a client's must be.
    bool send_text(const std::string& text);
    // The head of a text frame whose payload is `length` bytes; the payload follows with
    // send_payload (masked with a zero key, so sent as it is).
    bool send_frame_head(uint64_t length);
    bool send_payload(const char* bytes, size_t size);
    // Reads what the server sent within the time: true when it closed the connection or sent
    // a close frame.
    bool closed_by_server(int timeoutMs);
    // The next frame's payload read within the time (the first frame the server sends, or
    // the one after the last read); empty when none came.
    std::string next_frame(int timeoutMs);

private:
    // Reads within the time until a frame with the opcode begins, or the connection ends.
    enum class heard { frame, end, nothing };
    heard read_until(unsigned char opcode, int timeoutMs);
    // Exactly that many bytes, unless the time runs out or the connection ends.
    bool read_exactly(char* into, size_t size, int timeoutMs);

    bool send_all(const char* bytes, size_t size);

    int m_socket = -1;
    bool m_upgraded = false;
};

}  // namespace VLTest
