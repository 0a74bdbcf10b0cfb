#include "render/gesture/drawing_gesture_model.h"

#include "core/action/drawing_action.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/order_stamp.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "render/gesture/single_touch_info.h"

namespace VLRender::Gesture {

namespace {

// The layer of the page shown, or of its widget, that the stroke belongs to: a stroke begun just
// after a page change, before the new page shows, stays on the page it was drawn on.
std::shared_ptr<VLCore::DataModel::MarkableLayer> documentLayerOf(const VLCore::Guid& targetId) {
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getShownPage() : nullptr;
    if (!page) return nullptr;
    if (page->getId() == targetId) return page->getMarkableLayer();
    const auto widget = page->findChild(targetId);
    return widget ? widget->getMarkableLayer() : nullptr;
}

VLCore::DataModel::StylusPoint stylusPointOf(const SingleTouchInfo& info) {
    return VLCore::DataModel::StylusPoint(info.point.getX(), info.point.getY(),
                                          info.point.getPressure());
}

}  // namespace

void DrawingGestureModel::begin(const VLCore::Guid& targetId, int pageNumber,
                                const SingleTouchInfo& info) {
    bringTargetToFront(targetId);
    m_targetId = targetId;
    m_pointerId = info.pointerId;
    m_action = std::make_shared<VLCore::DrawingAction>();
    stampOnPageShown(*m_action, targetId);
    m_stroke = std::make_shared<VLCore::DataModel::Stroke>();
    m_stroke->setOrder(VLCore::DataModel::newOrderStamp());
    m_stroke->setId(m_action->getId());
    m_stroke->setPenStyle(m_action->getPenStyle());
    m_stroke->setPageNumber(pageNumber);
    m_action->setPageNo(pageNumber);
    m_action->addInput(info);
    // Every receiver starts the stroke at the pen-down sample; so does this board.
    m_stroke->addPoint(stylusPointOf(info), false);
    m_action->sync();
    if (const auto layer = documentLayerOf(targetId)) layer->addStroke(m_stroke);
}

void DrawingGestureModel::move(const SingleTouchInfo& info) {
    if (!m_stroke) return;
    if (info.state != 1 && info.state != 2) return;
    const bool last = info.state == 2;
    m_action->addInput(info);
    m_stroke->addPoint(stylusPointOf(info), last);
}

void DrawingGestureModel::end() {
    if (m_stroke) m_stroke->finish();
    if (m_action) m_action->finish();
}

}  // namespace VLRender::Gesture
