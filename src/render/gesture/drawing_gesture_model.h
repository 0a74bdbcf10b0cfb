#pragma once

#include "render/gesture/base_gesture_model.h"

namespace VLCore {
class DrawingAction;
namespace DataModel {
class Stroke;
}
}  // namespace VLCore

namespace VLRender::Gesture {

// The ink gesture: a drawing action and a stroke made at the begin and fed every sample. The
// action goes to the sync service at once, so that others see the stroke while it is drawn; the
// markable view shows the stroke itself.
class DrawingGestureModel : public BaseGestureModel {
public:
    bool isActive() const override { return true; }
    // Abandons the stroke: finished, and the action closed with a cancel sample.
    void end() override;
    void begin(const VLCore::Guid& targetId, int pageNumber, const SingleTouchInfo& info) override;
    // Moves and the end add a sample and a point; the end finishes the stroke.
    void move(const SingleTouchInfo& info) override;

    std::shared_ptr<VLCore::DataModel::Stroke> getStroke() const { return m_stroke; }
    std::shared_ptr<VLCore::DrawingAction> getAction() const { return m_action; }

private:
    int m_pointerId = 0;
    std::shared_ptr<VLCore::DataModel::Stroke> m_stroke;
    std::shared_ptr<VLCore::DrawingAction> m_action;
};

}  // namespace VLRender::Gesture
