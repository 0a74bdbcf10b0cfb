#pragma once

#include <chrono>
#include <cstdint>

namespace velorin::conference::gst {

// Milliseconds of the steady clock: when media was last heard or asked for.
inline int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Initialises GStreamer once per process; false when it cannot run here.
bool ensure_gstreamer();

}  // namespace velorin::conference::gst
