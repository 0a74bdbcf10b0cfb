#pragma once

#include <cstdint>
#include <functional>

namespace VLCore {

// Engine times: milliseconds since 1970-01-01 UTC, and the finer 100-ns ticks that pacing and
// animations measure with.
int64_t nowMilliseconds();
int64_t nowTicks();

constexpr int64_t kTicksPerMillisecond = 10000;

// Time source for code that paces itself; tests pass their own so they never sleep.
using TickClock = std::function<int64_t()>;

}  // namespace VLCore
