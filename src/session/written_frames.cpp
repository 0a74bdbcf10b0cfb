/*
 * Keeps a queue of frames, oldest at the front, with a running byte total that changes with it
 * under one lock. Adding and taking both trim the queue first by age and size.
 */
#include "session/written_frames.h"

#include <string_view>
#include <unordered_set>
#include <utility>

namespace mardusk::whiteboard::service {

written_frames::written_frames(std::chrono::milliseconds window, size_t maxBytes)
    : m_window(window), m_maxBytes(maxBytes) {}

void written_frames::add(std::string frame, clock::time_point now) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Counted before the move, which leaves the string's size unspecified.
    m_bytes += frame.size();
    m_frames.push_back({std::move(frame), now});
    forget(now);
}

std::vector<std::string> written_frames::take(const std::vector<std::string>& unwritten,
                                              clock::time_point now) {
    std::lock_guard<std::mutex> guard(m_lock);
    forget(now);
    // Views into the caller's strings, compared by content: every kept frame whose text equals an
    // unwritten one is left out.
    const std::unordered_set<std::string_view> never(unwritten.begin(), unwritten.end());
    std::vector<std::string> taken;
    for (written& frame : m_frames)
        if (!never.count(frame.frame)) taken.push_back(std::move(frame.frame));
    m_frames.clear();
    m_bytes = 0;
    return taken;
}

void written_frames::clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_frames.clear();
    m_bytes = 0;
}

void written_frames::forget(clock::time_point now) {
    // A single frame larger than the bound empties the queue, itself included.
    while (!m_frames.empty() && (m_bytes > m_maxBytes || now - m_frames.front().at > m_window)) {
        m_bytes -= m_frames.front().frame.size();
        m_frames.pop_front();
    }
}

}  // namespace mardusk::whiteboard::service
