#pragma once

#include "core/guid.h"
#include "core/point.h"
#include "core/rect.h"
#include "render/gesture/base_gesture_model.h"
#include "render/gesture/eraser_reach.h"
#include "render/gesture/grid_model.h"

#include <set>
#include <vector>

namespace VLCore {
class EraserAction;
}

namespace VLRender {

namespace View {
class MarkableView;
}

namespace Gesture {

// The eraser gesture: a square of the action's eraser size that removes every stroke whose ink it
// touches from the markable view and records the removed ids in an eraser action, sent while the
// touch goes on. Each erase reaches along the way from the last one, and a stroke's ink runs
// between its samples, as wide as it is drawn. Only the strokes of the grid cells under the
// reach are tested, each at most once per touch.
class EraseGestureModel : public BaseGestureModel {
public:
    bool isActive() const override { return true; }
    // Closes the action with its end sample.
    void end() override;
    // No erase at the begin.
    void begin(const VLCore::Guid& targetId, int pageNumber, const SingleTouchInfo& info) override;
    void move(const SingleTouchInfo& info) override;

    void eraseAt(float x, float y);
    void hitTest();

    std::shared_ptr<VLCore::EraserAction> getAction() const { return m_action; }
    const std::set<VLCore::Guid>& getErasedStrokes() const { return m_erasedStrokes; }

private:
    std::shared_ptr<View::MarkableView> markableTarget() const;

    std::shared_ptr<VLCore::EraserAction> m_action;
    VLCore::Point m_lastErasePoint;
    // Whether this touch has erased yet: its first move erases however short it is.
    bool m_erasedBefore = false;
    EraserReach m_reach;
    std::set<VLCore::Guid> m_hitStrokes;
    int m_eraserSize = 0;
    std::vector<const GridModel::Cell*> m_cellList;
    std::set<VLCore::Guid> m_erasedStrokes;
};

}  // namespace Gesture
}  // namespace VLRender
