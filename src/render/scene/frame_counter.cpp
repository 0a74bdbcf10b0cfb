#include "render/scene/frame_counter.h"

#include <utility>

namespace VLRender {

FrameCounter::FrameCounter(VLCore::TickClock clock) : m_clock(std::move(clock)) {}

void FrameCounter::start() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_enabled = true;
    m_windowStart = nowMilliseconds();
}

void FrameCounter::count() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_enabled) return;
    ++m_frames;
    const int64_t now = nowMilliseconds();
    if (now - m_windowStart > kWindowMilliseconds) {
        m_frames = 0;
        m_windowStart = now;
    }
}

uint64_t FrameCounter::getFrames() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_frames;
}

}  // namespace VLRender
