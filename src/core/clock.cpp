/*
 * Reads the system clock in whole ticks and derives milliseconds by integer division: 12345678
 * ticks give 1234 ms.
 */
#include "core/clock.h"

#include <chrono>

namespace VLCore {

int64_t nowMilliseconds() {
    return nowTicks() / kTicksPerMillisecond;
}

int64_t nowTicks() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace VLCore
