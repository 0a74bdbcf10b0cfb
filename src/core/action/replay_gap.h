#pragma once

#include <cstdint>

namespace VLCore {

// The longest pause between two samples that a replay reproduces. Sample times are the sender's
// word: a gap of years would hold the sender's pipe, and every later action of that sender, for
// as long; a real pause in a gesture shows just as well in half a second.
constexpr int64_t kMaxReplayGap = 500;

// Milliseconds a replay waits from the latest sample time it reached to a sample of the given
// time: a time at or before it counts as no wait, a longer pause as kMaxReplayGap. Any two times
// are safe, however far apart.
inline int64_t replayGap(int64_t reached, int64_t sampleTime) {
    if (sampleTime <= reached) return 0;
    const uint64_t gap = static_cast<uint64_t>(sampleTime) - static_cast<uint64_t>(reached);
    return gap < static_cast<uint64_t>(kMaxReplayGap) ? static_cast<int64_t>(gap) : kMaxReplayGap;
}

}  // namespace VLCore
