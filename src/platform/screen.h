#pragma once

namespace mardusk::velorin::util {

// The primary screen's logical pixels per inch over the 96 of a standard display.
float screen_scale_x();
float screen_scale_y();

}  // namespace mardusk::velorin::util
