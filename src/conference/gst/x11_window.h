#pragma once

namespace velorin::conference::gst {

// Whether the X window exists and is shown. The screen grabber falls back to the whole screen for
// a window it cannot find, so a window that closed after it was picked must be refused first.
bool window_is_viewable(unsigned long window);

}  // namespace velorin::conference::gst
