#pragma once

#include "core/point.h"
#include "render/gesture/base_gesture_model.h"
#include "render/gesture/gesture.h"

#include <list>
#include <memory>

namespace VLCore {
class ManipulationAction;
}

namespace VLRender::Gesture {

struct ManipulationInfo;

// Moves, scales and turns one widget with two fingers: the similarity that carries the fingers'
// positions at the begin (in the widget's own coordinates) onto where they are now (in the
// scene) is the widget's new transform, given to its view and model and recorded in one
// manipulation action that is sent while the gesture goes on.
class ManipulationGestureModel : public BaseGestureModel {
public:
    // The begin record's points must already be in the target view's own coordinates.
    void beginManipulation(const VLCore::Guid& targetId, float unused,
                           const ManipulationInfo& info);
    // Moves (scene coordinates) place the widget; end and cancel close the action with the
    // view's transform.
    void updateManipulation(const ManipulationInfo& info);

    const std::shared_ptr<VLCore::ManipulationAction>& getAction() const { return m_action; }

private:
    std::list<VLCore::Point> m_beginPoints;
    ManipulationGesture m_gesture;
    std::shared_ptr<VLCore::ManipulationAction> m_action;
};

}  // namespace VLRender::Gesture
