#include "render/gesture/erase_gesture_model.h"

#include "core/action/eraser_action.h"
#include "core/datamodel/stroke.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/single_touch_info.h"
#include "render/view/markable_view.h"

#include <cmath>

namespace VLRender::Gesture {

namespace {

// Whether the stroke's ink, between its samples as well as at them, touches what the erase
// reaches.
bool touchesInk(const EraserReach& reach, VLCore::DataModel::Stroke& stroke) {
    return forEachInkSegment(stroke.getPoints(), stroke.getPenStyle().getStrokeThickness(),
                             [&](BoardPoint a, BoardPoint b, float halfWidth) {
                                 return reach.touches(a, b, halfWidth);
                             });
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
    stampOnPageShown(*m_action, targetId);
    m_action->addInput(info);
    m_action->sync();
    m_hitStrokes.clear();
    m_erasedStrokes.clear();
    // The eraser's way starts where it was put down.
    m_lastErasePoint = VLCore::Point(info.point.getX(), info.point.getY());
    m_erasedBefore = false;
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
            // Shorter moves would mostly find the strokes the last square already took; the
            // first one erases, however short, from where the eraser was put down.
            if (!m_erasedBefore ||
                std::sqrt(dx * dx + dy * dy) >= static_cast<float>(m_eraserSize / 2))
                eraseAt(x, y);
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
    // From where the last erase was: the ink crossed on the way goes too.
    m_reach = {{m_lastErasePoint.getX(), m_lastErasePoint.getY()},
               {x, y},
               static_cast<float>(m_eraserSize / 2)};
    m_erasedBefore = true;
    m_lastErasePoint = VLCore::Point(x, y);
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
    // The grid files every stroke in the cells its ink passes: those under the reach hold all
    // it can touch, and a unit more those whose ink just touches it at a cell's edge.
    grid->cellsForRect(m_reach.bounds(1.0f), m_cellList);
    const auto strokes = view->getStrokes();
    for (const GridModel::Cell* cell : m_cellList) {
        for (const VLCore::Guid& id : grid->strokeIdsOf(*cell)) {
            if (m_erasedStrokes.count(id) || m_hitStrokes.count(id)) continue;
            const auto found = strokes.find(id);
            if (found == strokes.end()) continue;
            VLCore::DataModel::Stroke& stroke = *found->second;
            stroke.lock();
            const bool hit = touchesInk(m_reach, stroke);
            stroke.unlock();
            if (hit) {
                m_hitStrokes.insert(id);
                m_erasedStrokes.insert(id);
            }
        }
    }
}

}  // namespace VLRender::Gesture
