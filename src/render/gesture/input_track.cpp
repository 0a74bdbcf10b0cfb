/*
 * Keeps a pointer's first and latest input and measures time from the latest.
 */
#include "render/gesture/input_track.h"

namespace VLRender {

void InputTrack::append(const VLCore::TouchInputData& input) {
    if (!m_started) m_first = input;
    m_started = true;
    m_last = input;
}

int32_t InputTrack::elapsedSince(int64_t time) const {
    // Unsigned subtraction survives a 32-bit wrap: 5 minus 0xFFFFFFFE gives 7.
    const auto last = static_cast<uint32_t>(m_last.getTimestamp());
    return static_cast<int32_t>(static_cast<uint32_t>(time) - last);
}

}  // namespace VLRender
