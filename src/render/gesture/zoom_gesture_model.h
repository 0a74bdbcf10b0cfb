#pragma once

#include "render/gesture/base_gesture_model.h"
#include "render/gesture/gesture.h"
#include "render/gesture/scale_gesture_detector.h"

namespace VLRender::Gesture {

struct ManipulationInfo;

// Turns the pinch steps of its scale detector into zoom gestures (focus movement and scale
// factor) for its target, which zooms what it shows alone. One model per manipulation.
class ZoomGestureModel : public BaseGestureModel {
public:
    static constexpr int kZoomModelType = 3;

    ZoomGestureModel();

    void onTouchEvent(const ManipulationInfo& info) { m_detector.onTouchEvent(info); }
    // The target is set before; nothing else to start.
    void start(const VLCore::Guid&, int, const ManipulationInfo&) {}
    bool onScaleBegin(ScaleGestureDetector& detector);
    // Hands the step to the target and answers what the target did with it.
    bool onScale(ScaleGestureDetector& detector);

private:
    float m_lastFocusX = 0.0f;
    float m_lastFocusY = 0.0f;
    ZoomGesture m_gesture;
    ScaleGestureDetector m_detector;
};

}  // namespace VLRender::Gesture
