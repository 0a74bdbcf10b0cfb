#include "render/gesture/input_track.h"

namespace VLRender {

int32_t InputTrack::elapsedSince(int64_t time) const {
    const auto last = static_cast<uint32_t>(m_inputs.back().getTimestamp());
    return static_cast<int32_t>(static_cast<uint32_t>(time) - last);
}

}  // namespace VLRender
