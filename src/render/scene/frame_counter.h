#pragma once

#include "core/clock.h"

#include <cstdint>
#include <mutex>

namespace VLRender {

// Frames drawn in the current window of about a second, for a look at the frame rate in a
// debugger; the main screen counts every frame it draws once it has been sized.
class FrameCounter {
public:
    static constexpr int64_t kWindowMilliseconds = 1000;

    explicit FrameCounter(VLCore::TickClock clock = VLCore::nowTicks);

    // Enables counting and opens a window now.
    void start();
    // One frame more; a window older than a second starts again from zero now.
    void count();
    uint64_t getFrames() const;

private:
    int64_t nowMilliseconds() const { return m_clock() / VLCore::kTicksPerMillisecond; }

    VLCore::TickClock m_clock;
    mutable std::mutex m_mutex;
    int64_t m_windowStart = 0;
    uint64_t m_frames = 0;
    bool m_enabled = false;
};

}  // namespace VLRender
