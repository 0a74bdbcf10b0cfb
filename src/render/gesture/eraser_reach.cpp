#include "render/gesture/eraser_reach.h"

#include <algorithm>
#include <cmath>

namespace VLRender::Gesture {

namespace {

struct Vector {
    float x;
    float y;
};

float dot(Vector a, Vector b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

float inkHalfWidth(float thickness, float pressureA, float pressureB) {
    return thickness * std::max(pressureA, pressureB);
}

VLCore::Rect EraserReach::bounds(float margin) const {
    const float reach = half + margin;
    const float left = std::min(from.x, to.x) - reach;
    const float top = std::min(from.y, to.y) - reach;
    return VLCore::Rect(left, top, std::max(from.x, to.x) + reach - left,
                        std::max(from.y, to.y) + reach - top);
}

// The points a - e (a on the ink's segment, e on the eraser's path) form a parallelogram; the
// ink reaches the eraser when it meets the square of side 2 × (half + ink half width) around the
// origin. Two convex shapes meet unless an axis normal to one of their edges separates them.
bool EraserReach::touches(BoardPoint a, BoardPoint b, float inkHalfWidth) const {
    const Vector offset{a.x - from.x, a.y - from.y};
    const Vector ink{b.x - a.x, b.y - a.y};
    const Vector path{from.x - to.x, from.y - to.y};
    const float reach = half + inkHalfWidth;
    const Vector axes[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-ink.y, ink.x}, {-path.y, path.x}};
    for (const Vector& axis : axes) {
        if (axis.x == 0.0f && axis.y == 0.0f) continue;
        const float inkAlong = dot(ink, axis);
        const float pathAlong = dot(path, axis);
        const float low = dot(offset, axis) + std::min(0.0f, inkAlong) + std::min(0.0f, pathAlong);
        const float high = dot(offset, axis) + std::max(0.0f, inkAlong) + std::max(0.0f, pathAlong);
        const float square = reach * (std::fabs(axis.x) + std::fabs(axis.y));
        if (low > square || high < -square) return false;
    }
    return true;
}

}  // namespace VLRender::Gesture
