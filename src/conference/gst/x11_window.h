#pragma once

#include <optional>
#include <utility>

namespace velorin::conference::gst {

// Whether the X window exists and is shown. The screen grabber falls back to the whole screen for
// a window it cannot find, so a window that closed after it was picked must be refused first.
bool window_is_viewable(unsigned long window);

// The window's size in pixels (width, height); window 0 is the whole screen. None when the X
// server cannot be reached or the window is gone.
std::optional<std::pair<int, int>> window_size(unsigned long window);

}  // namespace velorin::conference::gst
