#include "render/gesture/manipulation_gesture_model.h"

#include "core/action/manipulation_action.h"
#include "core/datamodel/base_model.h"
#include "core/rect.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/manipulation_info.h"
#include "render/view/base_view.h"

namespace VLRender::Gesture {

void ManipulationGestureModel::beginManipulation(const VLCore::Guid& targetId, float,
                                                 const ManipulationInfo& info) {
    const auto view = target();
    if (!view) return;
    const VLCore::Matrix4 atBegin = view->getWorldTransform().getMatrix();
    for (const auto& point : info.points) m_beginPoints.push_back(point);
    m_targetId = targetId;
    m_action = std::make_shared<VLCore::ManipulationAction>();
    stampOnPageShown(*m_action, targetId);
    m_action->begin(*view, atBegin);
    m_action->sync();
}

void ManipulationGestureModel::updateManipulation(const ManipulationInfo& info) {
    const auto view = target();
    if (!view || !m_action) return;
    if (info.state == kEnd || info.state == kCancel) {
        // The others put the widget where the end sample says (the view's transform, fitted to
        // the board at the end), rebuilt from its segment; the own board takes the same numbers.
        const VLCore::Matrix4 placed = m_action->end(*view, view->getLocalTransform().getMatrix());
        view->setTransform(placed);
        if (const auto model = findModel(view->getId())) model->setTransform(placed);
        return;
    }
    // One finger, or two on one spot, would place the widget at no size (or, without a begin
    // segment, at the identity): such a move leaves the widget where it is.
    if (info.state != kMove || m_beginPoints.size() < 2 || info.points.size() < 2) return;
    const VLCore::Point& from0 = m_beginPoints.front();
    const VLCore::Point& from1 = m_beginPoints.back();
    const VLCore::Point& to0 = info.points.front();
    const VLCore::Point& to1 = info.points.back();
    if (to0.getX() == to1.getX() && to0.getY() == to1.getY()) return;
    VLCore::Matrix4 transform;
    if (!transform.setFromSegments(
            VLCore::Rect(from0.getX(), from0.getY(), from1.getX(), from1.getY()),
            VLCore::Rect(to0.getX(), to0.getY(), to1.getX(), to1.getY())))
        return;
    m_gesture.setTransform(transform);
    if (const auto model = findModel(view->getId())) model->setTransform(transform);
    view->onGesture(m_gesture);
    m_action->move(*view, transform);
}

}  // namespace VLRender::Gesture
