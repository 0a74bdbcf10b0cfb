/*
 * Feeds records to the detector, whose callbacks come back here and fill one reused gesture for
 * the target view.
 */
#include "render/gesture/zoom_gesture_model.h"

#include "render/view/base_view.h"

#include <functional>

namespace VLRender::Gesture {

ZoomGestureModel::ZoomGestureModel() {
    using namespace std::placeholders;
    m_type = kZoomModelType;
    // The bindings hold a raw this, so a copied model's detector would still call the original.
    m_detector.onScaleBegin = std::bind(&ZoomGestureModel::onScaleBegin, this, _1);
    m_detector.onScale = std::bind(&ZoomGestureModel::onScale, this, _1);
}

bool ZoomGestureModel::onScaleBegin(ScaleGestureDetector& detector) {
    // Focus deltas start from here, so the step that begins a scale has no movement.
    m_lastFocusX = detector.getFocusX();
    m_lastFocusY = detector.getFocusY();
    const auto view = target();
    return view && view->isScaleEnabled();
}

bool ZoomGestureModel::onScale(ScaleGestureDetector& detector) {
    m_gesture.setDeltaX(detector.getFocusX() - m_lastFocusX);
    m_gesture.setDeltaY(detector.getFocusY() - m_lastFocusY);
    // The focus base advances even if the target answers false, unlike the detector's span base.
    m_lastFocusX = detector.getFocusX();
    m_lastFocusY = detector.getFocusY();
    m_gesture.setScale(detector.getScaleFactor());
    const auto view = target();
    if (!view) return false;
    const bool result = view->onGesture(m_gesture);
    view->invalidate(true);
    return result;
}

}  // namespace VLRender::Gesture
