/*
 * Lets one pointer drag a text block and leaves its picture to a content view, which also holds
 * the bound widget. Bounds and widgets pass through the base class first and then reach that
 * child; new text goes straight to it. A drag runs from kBegin through kMove to kEnd or kCancel,
 * with the flag, pointer id and last point carrying it between calls, and each stage is passed to
 * syncTransform.
 */
#include "render/view/text_view.h"

#include "core/datamodel/text_widget.h"
#include "core/hub/board_style.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/single_touch_info.h"
#include "render/view/markable_view.h"
#include "render/view/text_content_view.h"

namespace VLRender::View {

namespace {

// Touch states, which are also the phases of syncTransform.

}  // namespace

TextView::TextView(std::shared_ptr<Context> context) : WidgetView(std::move(context)) {
    // In ink and eraser mode a single touch on the block drags it instead of drawing.
    registerGesture(VLCore::kEditInk, kGestureSingleTouch);
    registerGesture(VLCore::kEditEraser, kGestureSingleTouch);
    // Created here and not replaced later, so the methods below use it without a null check.
    m_contentView = std::make_shared<TextContentView>(m_context);
    addSubview(m_contentView);
}

TextView::~TextView() = default;

bool TextView::bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) {
    // When the base class refuses the widget, the content view is not touched and keeps what it
    // had.
    if (!WidgetView::bindWidget(widget)) return false;
    m_contentView->bindWidget(widget);
    return true;
}

std::shared_ptr<VLCore::DataModel::BaseWidget> TextView::getWidget() const {
    return m_contentView->getTextWidget();
}

std::shared_ptr<VLCore::DataModel::TextWidget> TextView::getTextWidget() const {
    return m_contentView->getTextWidget();
}

void TextView::setBounds(const VLCore::Rect& bounds) {
    WidgetView::setBounds(bounds);
    m_contentView->setBounds(bounds);
    if (const auto annotation = getMarkableView()) annotation->setBounds(bounds);
}

void TextView::updateText(const std::string& bgColor, const std::string& textColor,
                          const std::string& text, int fontSize, bool pictureReady) {
    m_contentView->updateText(bgColor, textColor, text, fontSize, pictureReady);
}

void TextView::onSingleTouch(Gesture::SingleTouchInfo& info) {
    invalidate(true);
    switch (info.state) {
        case kBegin:
            if (m_dragging) return;
            m_dragPointerId = info.pointerId;
            m_dragging = true;
            m_lastPoint = info.point;
            syncTransform(kBegin);
            return;
        case kMove: {
            if (!m_dragging || m_dragPointerId == -1 || m_dragPointerId != info.pointerId) return;
            // Only the step since the last point is applied: from (100, 50) to (112, 45) it
            // translates by (12, -5). The new point must be stored afterwards, or the next move
            // would apply this step again.
            changeLocalMatrix([&](VLCore::Matrix4& local) {
                local.translate(info.point.getX() - m_lastPoint.getX(),
                                info.point.getY() - m_lastPoint.getY());
            });
            m_lastPoint = info.point;
            syncTransform(kMove);
            return;
        }
        // A cancel is passed on as kEnd too, and nothing here takes the moves back.
        case kEnd:
        case kCancel:
            if (!m_dragging) return;
            m_dragging = false;
            m_lastPoint = VLCore::Point();
            syncTransform(kEnd);
            return;
        default:
            return;
    }
}

}  // namespace VLRender::View
