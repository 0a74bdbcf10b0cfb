#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace mardusk::whiteboard::service {

// The frames handed to the connection lately. The service acknowledges nothing, and a frame
// already written to the socket when the link drops may never have been read: the session sends
// such frames again after it registers anew. Bounded in age and in bytes.
class written_frames {
public:
    using clock = std::chrono::steady_clock;

    written_frames(std::chrono::milliseconds window, size_t maxBytes);

    void add(std::string frame, clock::time_point now = clock::now());
    // Those written within the window before now, oldest first, less those the connection never
    // wrote; forgets all.
    std::vector<std::string> take(const std::vector<std::string>& unwritten,
                                  clock::time_point now = clock::now());
    void clear();

private:
    // Under m_lock: forgets those older than the window, and the oldest past the byte bound.
    void forget(clock::time_point now);

    struct written {
        std::string frame;
        clock::time_point at;
    };
    const std::chrono::milliseconds m_window;
    const size_t m_maxBytes;
    std::mutex m_lock;
    std::deque<written> m_frames;
    size_t m_bytes = 0;
};

}  // namespace mardusk::whiteboard::service
