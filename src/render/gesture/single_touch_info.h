#pragma once

#include "core/point.h"

#include <cstdint>

namespace VLRender::Gesture {

// What the action detector hands a view for one sample of a single-pointer gesture. The
// receiving view may map the point in place into its own coordinates.
struct SingleTouchInfo {
    int32_t state = 0;  // 0 begin, 1 move, 2 end, 3 cancel
    int32_t reserved = 0;
    VLCore::Point point;  // scene coordinates and the pressure
    int64_t time = 0;     // milliseconds since 1970
    int32_t pointerId = 0;
    bool valid = true;
};

}  // namespace VLRender::Gesture
