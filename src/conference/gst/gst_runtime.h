#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace velorin::conference::gst {

// Milliseconds of the steady clock: when media was last heard or asked for.
inline int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Initialises GStreamer once per process; false when it cannot run here. The first call may
// update the plugin registry on disk, which takes seconds: a caller started by
// prepare_gstreamer finds it done or waits only for the rest.
bool ensure_gstreamer();
// Starts the initialisation on a thread of its own, once; the thread is joined at exit.
void prepare_gstreamer();
// Starts the initialisation if need be and calls `ready` once it ended: at once on this thread
// when it has, otherwise on the initialising thread.
void when_gstreamer_prepared(std::function<void()> ready);

}  // namespace velorin::conference::gst
