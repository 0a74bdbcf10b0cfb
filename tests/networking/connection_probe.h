#pragma once

#include "networking/websocket_connection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A connection whose callbacks write what they see as lines: "open", "message:<text>",
// "close:<code>:<reason>", "fail:<text>".
class ConnectionProbe {
public:
    ConnectionProbe();
    ~ConnectionProbe() { connection->clear_callbacks(); }

    // Waits until a line equal to the text has been seen (count times); false after the timeout.
    bool waitFor(const std::string& line, size_t count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::vector<std::string> events() const;

    std::shared_ptr<mardusk::whiteboard::networking::websocket_connection> connection;

private:
    void add(const std::string& line);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};
