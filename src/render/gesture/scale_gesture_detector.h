#pragma once

#include <cstdint>
#include <functional>

namespace VLRender {

namespace Gesture {
struct ManipulationInfo;
}

// Recognises a two-finger pinch from the manipulation records: the focus is the mean of the
// fingers, the span their spread. A scale begins once the span is large enough and has moved
// past the slop since the last rebase, reports a step per move and ends when a finger lifts or
// the fingers come too close.
class ScaleGestureDetector {
public:
    // Below this span the fingers are too close to tell a pinch from a tap.
    static constexpr int32_t kMinSpan = 22;
    // The span must change by more than this before a pinch counts as one.
    static constexpr int32_t kSpanSlop = 8;

    ScaleGestureDetector();
    virtual ~ScaleGestureDetector() = default;

    // Always true; records without points or with a non-finite focus change nothing.
    bool onTouchEvent(const Gesture::ManipulationInfo& info);

    float getFocusX() const { return m_focusX; }
    float getFocusY() const { return m_focusY; }
    // Current over previous span; 1 when there is no previous span or the ratio is not finite.
    float getScaleFactor() const;
    float getCurrentSpan() const { return m_currentSpan; }
    float getCurrentSpanX() const { return m_currentSpanX; }
    float getCurrentSpanY() const { return m_currentSpanY; }
    float getPreviousSpan() const { return m_previousSpan; }
    float getPreviousSpanX() const { return m_previousSpanX; }
    float getPreviousSpanY() const { return m_previousSpanY; }
    bool isInProgress() const { return m_inProgress; }

    // Bound by the owner. A scale step answering false keeps the previous span as the base.
    std::function<bool(ScaleGestureDetector&)> onScaleBegin;
    std::function<bool(ScaleGestureDetector&)> onScale;
    std::function<void(ScaleGestureDetector&)> onScaleEnd;

private:
    void endScale();

    float m_focusX = 0.0f;
    float m_focusY = 0.0f;
    float m_currentSpan = 0.0f;
    float m_previousSpan = 0.0f;
    float m_initialSpan = 0.0f;
    float m_currentSpanX = 0.0f;
    float m_currentSpanY = 0.0f;
    float m_previousSpanX = 0.0f;
    float m_previousSpanY = 0.0f;
    bool m_inProgress = false;
    int32_t m_spanSlop = kSpanSlop;
    int32_t m_minSpan = kMinSpan;
};

}  // namespace VLRender
