#pragma once

namespace velorin::conference::gst {

// Initialises GStreamer once per process; false when it cannot run here.
bool ensure_gstreamer();

}  // namespace velorin::conference::gst
