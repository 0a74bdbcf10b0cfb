#include "render/gesture/erase_gesture_model.h"

#include "core/action/eraser_action.h"
#include "core/datamodel/stroke.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/single_touch_info.h"
#include "render/view/markable_view.h"

#include <cmath>

namespace VLRender::Gesture {

namespace {

// Left and top edges belong to the square, right and bottom ones don't.
bool inSquare(const VLCore::Rect& square, const VLCore::DataModel::StylusPoint& point) {
    return point.x() >= square.left() && point.x() < square.right() && point.y() >= square.top() &&
           point.y() < square.bottom();
}

}  // namespace

std::shared_ptr<View::MarkableView> EraseGestureModel::markableTarget() const {
    return std::dynamic_pointer_cast<View::MarkableView>(target());
}

void EraseGestureModel::begin(const VLCore::Guid& targetId, int, const SingleTouchInfo& info) {
    bringTargetToFront(targetId);
    m_targetId = targetId;
    m_action = std::make_shared<VLCore::EraserAction>();
    m_eraserSize = m_action->getEraserSize();
    m_action->stamp(targetId);
    m_action->addInput(info);
    m_action->sync();
    m_hitStrokes.clear();
    m_erasedStrokes.clear();
}

void EraseGestureModel::move(const SingleTouchInfo& info) {
    if (!m_action) return;
    const float x = info.point.getX();
    const float y = info.point.getY();
    m_action->addInput(info);
    switch (info.state) {
        case kBegin:
            eraseAt(x, y);
            break;
        case kMove: {
            const float dx = x - m_lastErasePoint.getX();
            const float dy = y - m_lastErasePoint.getY();
            // Shorter moves would mostly find the strokes the last square already took.
            if (std::sqrt(dx * dx + dy * dy) >= static_cast<float>(m_eraserSize / 2)) eraseAt(x, y);
            break;
        }
        case kCancel:
            // The sync service keeps the action until it is sent.
            m_action.reset();
            break;
        default:
            break;
    }
}

void EraseGestureModel::end() {
    if (!m_action) return;
    m_action->finish();
    m_action.reset();
}

void EraseGestureModel::eraseAt(float x, float y) {
    m_lastErasePoint = VLCore::Point(x, y);
    const int half = m_eraserSize / 2;
    m_eraserRect = VLCore::Rect(x - static_cast<float>(half), y - static_cast<float>(half),
                                static_cast<float>(m_eraserSize), static_cast<float>(m_eraserSize));
    hitTest();
    const auto view = markableTarget();
    if (!view) return;
    for (const VLCore::Guid& id : m_hitStrokes) {
        view->removeStroke(id);
        if (m_action) m_action->addErasedStroke(id);
    }
}

void EraseGestureModel::hitTest() {
    m_cellList.clear();
    m_hitStrokes.clear();
    const auto view = markableTarget();
    if (!view) return;
    const auto grid = view->getGridModel();
    if (!grid) return;
    grid->cellsForRect(m_eraserRect, m_cellList);
    const auto strokes = view->getStrokes();
    for (const GridModel::Cell* cell : m_cellList) {
        for (const VLCore::Guid& id : grid->strokeIdsOf(*cell)) {
            if (m_erasedStrokes.count(id) || m_hitStrokes.count(id)) continue;
            const auto found = strokes.find(id);
            if (found == strokes.end()) continue;
            VLCore::DataModel::Stroke& stroke = *found->second;
            stroke.lock();
            bool hit = false;
            for (const auto& point : stroke.getPoints())
                if (inSquare(m_eraserRect, point)) {
                    hit = true;
                    break;
                }
            stroke.unlock();
            if (hit) {
                m_hitStrokes.insert(id);
                m_erasedStrokes.insert(id);
            }
        }
    }
}

}  // namespace VLRender::Gesture
