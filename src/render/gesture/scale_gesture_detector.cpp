/*
 * Reduces each record to a focus and a span, which drive a scale that is either idle or in
 * progress. Begin and end records rebase the spans; an idle scale is compared with that base until
 * it passes the slop, a running one with its previous step. The callbacks run inside onTouchEvent,
 * so they read the getters for the current record.
 */
#include "render/gesture/scale_gesture_detector.h"

#include "render/gesture/gesture_phase.h"
#include "render/gesture/manipulation_info.h"

#include <cmath>

namespace VLRender {

ScaleGestureDetector::ScaleGestureDetector()
    : onScaleBegin([](ScaleGestureDetector&) { return true; }),
      onScaleEnd([](ScaleGestureDetector&) {}) {}

// Callers clear m_inProgress only afterwards, so the callback still sees the scale in progress.
void ScaleGestureDetector::endScale() {
    if (onScaleEnd) onScaleEnd(*this);
}

bool ScaleGestureDetector::onTouchEvent(const Gesture::ManipulationInfo& info) {
    const int state = info.state;
    const auto count = info.points.size();
    const bool streamComplete = count <= 1 && (state == kEnd || state == kCancel);
    if ((state == kBegin && count <= 2) || streamComplete) {
        if (m_inProgress) {
            endScale();
            m_initialSpan = 0.0f;
            m_inProgress = false;
        }
        if (streamComplete) return true;
    }

    const bool configChanged = state == kBegin || state == kEnd;
    // An end record still holds both fingers; it is averaged over both, and only ends the
    // scale below (the next record is always a begin, which rebases everything).
    const float div = static_cast<float>(count);
    // Twice the mean deviation from the focus is the finger distance per axis: (0,0) and (30,40)
    // give focus (15,20), spans 30 and 40, and a span of 50.
    float sumX = 0.0f, sumY = 0.0f;
    for (const auto& point : info.points) {
        sumX += point.getX();
        sumY += point.getY();
    }
    const float fx = sumX / div;
    const float fy = sumY / div;
    float devX = 0.0f, devY = 0.0f;
    for (const auto& point : info.points) {
        devX += std::fabs(point.getX() - fx);
        devY += std::fabs(point.getY() - fy);
    }
    const float spanX = 2.0f * (devX / div);
    const float spanY = 2.0f * (devY / div);
    const float span = std::hypot(spanX, spanY);
    // A record without points divides zero by zero, and the NaN stops here before it can reach the
    // stored spans.
    if (!std::isfinite(span) || !std::isfinite(fx) || !std::isfinite(fy)) return true;

    m_focusX = fx;
    m_focusY = fy;
    if (m_inProgress && (span < static_cast<float>(m_minSpan) || configChanged)) {
        endScale();
        m_inProgress = false;
        // The slop counts anew from here: a scale ended at span 20 restarts only above 28.
        m_initialSpan = span;
    }
    if (configChanged) {
        m_currentSpanX = m_previousSpanX = spanX;
        m_currentSpanY = m_previousSpanY = spanY;
        m_currentSpan = m_previousSpan = m_initialSpan = span;
    }
    if (!m_inProgress && span >= static_cast<float>(m_minSpan) &&
        std::fabs(span - m_initialSpan) > static_cast<float>(m_spanSlop)) {
        // Previous equals current when a scale begins, so its first step reports factor 1.
        m_currentSpanX = m_previousSpanX = spanX;
        m_currentSpanY = m_previousSpanY = spanY;
        m_currentSpan = m_previousSpan = span;
        // A refused begin leaves the base alone, so the next record past the slop asks again.
        m_inProgress = onScaleBegin ? onScaleBegin(*this) : false;
    }
    if (state == kMove) {
        m_currentSpanX = spanX;
        m_currentSpanY = spanY;
        m_currentSpan = span;
        if (m_inProgress) {
            // Leaving the previous span lets refused steps add up: 100 to 110 refused, then 120,
            // reports 1.2.
            if (!onScale || !onScale(*this)) return true;
        }
        m_previousSpanX = m_currentSpanX;
        m_previousSpanY = m_currentSpanY;
        m_previousSpan = m_currentSpan;
    }
    return true;
}

float ScaleGestureDetector::getScaleFactor() const {
    if (!(m_previousSpan > 0.0f)) return 1.0f;
    const float factor = m_currentSpan / m_previousSpan;
    return std::isfinite(factor) ? factor : 1.0f;
}

}  // namespace VLRender
