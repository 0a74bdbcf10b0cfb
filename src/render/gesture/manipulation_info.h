#pragma once

#include "core/point.h"

#include <cstdint>
#include <list>

namespace VLRender::Gesture {

// What the action detector hands a view for one sample of a two-finger manipulation: the two
// pointers' positions in scene coordinates, first pointer first.
struct ManipulationInfo {
    bool valid = true;
    int32_t state = 0;  // 0 begin, 1 move, 2 end, 3 cancel
    std::list<VLCore::Point> points;
};

}  // namespace VLRender::Gesture
