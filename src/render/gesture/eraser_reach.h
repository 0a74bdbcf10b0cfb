#pragma once

#include "core/rect.h"

#include <cstddef>

namespace VLRender::Gesture {

// A point of the board, in board units.
struct BoardPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Where one erase reaches: a square of half side `half` moved in a straight line from `from` to
// `to` (the same point for an eraser that has not moved yet).
struct EraserReach {
    BoardPoint from;
    BoardPoint to;
    float half = 0.0f;

    // The rectangle around everything it reaches, `margin` wider on every side.
    VLCore::Rect bounds(float margin) const;
    // Whether ink along the segment a-b, reaching `inkHalfWidth` to either side of it, touches
    // anything the eraser reaches. A one-point stroke is the segment from a point to itself.
    bool touches(BoardPoint a, BoardPoint b, float inkHalfWidth) const;
};

// How far ink reaches to either side of its segment between two samples: as the stroke is
// drawn, the pen's thickness times the sample's pressure, the larger of the two.
float inkHalfWidth(float thickness, float pressureA, float pressureB);

// Calls visit(a, b, halfWidth) for each segment of ink between the samples, in order, a one-point
// stroke's point as a segment to itself; stops early when visit returns true, and returns
// whether it did. Points: a stroke's samples (with x(), y() and getPressure()).
template <typename Points, typename Visit>
bool forEachInkSegment(const Points& points, float thickness, Visit visit) {
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i == 0 ? 0 : i - 1];
        const auto& b = points[i];
        if (visit(BoardPoint{a.x(), a.y()}, BoardPoint{b.x(), b.y()},
                  inkHalfWidth(thickness, a.getPressure(), b.getPressure())))
            return true;
    }
    return false;
}

}  // namespace VLRender::Gesture
