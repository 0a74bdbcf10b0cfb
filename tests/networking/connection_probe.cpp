/*
 * Turns the callbacks of a websocket connection into text lines that a test can wait for. The
 * callbacks append through add(), which wakes waitFor(); one mutex guards the list, so they may
 * run on another thread than the test.
 */
#include "connection_probe.h"

#include <algorithm>

ConnectionProbe::ConnectionProbe()
    : connection(std::make_shared<mardusk::whiteboard::networking::websocket_connection>()) {
    connection->set_on_open([this] { add("open"); });
    connection->set_on_message([this](const std::string& text) { add("message:" + text); });
    connection->set_on_close([this](int code, const std::string& reason) {
        add("close:" + std::to_string(code) + ":" + reason);
    });
    connection->set_on_fail([this](const std::string& text) { add("fail:" + text); });
}

void ConnectionProbe::add(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(line);
    m_changed.notify_all();
}

bool ConnectionProbe::waitFor(const std::string& line, size_t count,
                              std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Counts all lines since construction, so one seen before the call satisfies it at once; a
    // second "open" needs count 2.
    return m_changed.wait_for(lock, timeout, [&] {
        return size_t(std::count(m_events.begin(), m_events.end(), line)) >= count;
    });
}

std::vector<std::string> ConnectionProbe::events() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}
