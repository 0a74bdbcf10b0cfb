#include "render/gesture/base_gesture_model.h"

namespace VLRender::Gesture {

void BaseGestureModel::begin(const VLCore::Guid&, int, const SingleTouchInfo&) {}

void BaseGestureModel::move(const SingleTouchInfo&) {}

void BaseGestureModel::bringTargetToFront(const VLCore::Guid&) {}

}  // namespace VLRender::Gesture
