/*
 * Implements one part of the handle bar, drawn as a picture or a translucent strip according to
 * its kind, and turns single touches into either the pop-up or a drag of the bound target. A drag
 * starts by recording the pointer and its point, shifts the widget's matrix by the distance since
 * the last event, and closes on end or cancel, with syncTransform called at each stage. Touches do
 * nothing until bindTarget has supplied a target, and a target that is not a WidgetView is not
 * moved.
 */
#include "render/view/handle_subview.h"

#include "core/hub/board_style.h"
#include "core/matrix4.h"
#include "render/color.h"
#include "render/element_kind.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/single_touch_info.h"
#include "render/gl/gl_rectangle_element.h"
#include "render/image_element.h"
#include "render/model_layer.h"
#include "render/view/handle_container_view.h"
#include "render/view/view_picture.h"
#include "render/view/widget_view.h"

namespace VLRender::View {

namespace {

// Null means the kind has no picture; the constructor then builds the strip if the kind is
// kHandleBar.
const char* pictureOf(int kind) {
    switch (kind) {
        case kHandleLeft:
            return "left.png";
        case kHandleRight:
            return "right.png";
        case kHandleMove:
            return "move.png";
        case kHandleMore:
            return "more.png";
        default:
            return nullptr;
    }
}

}  // namespace

HandleSubview::HandleSubview(std::shared_ptr<Context> context, int kind)
    : BaseView(std::move(context)), m_kind(kind) {
    m_touchEnabled = true;
    registerGesture(VLCore::kEditInk, kGestureSingleTouch);
    registerGesture(VLCore::kEditEraser, kGestureSingleTouch);
    if (const char* picture = pictureOf(kind)) {
        m_picture = addPictureElement(*this, picture);
    } else if (kind == kHandleBar) {
        const auto layer = getModelLayer();
        m_rectangle = std::dynamic_pointer_cast<GL::GLRectangleElement>(
            layer->createElement(static_cast<int>(ElementKind::Rectangle), m_context));
        if (m_rectangle) {
            m_rectangle->setBorderColor(Color(1, 1, 1, 100));
            m_rectangle->setRectColor(Color(255, 255, 255, 204));
            m_rectangle->setLineWidth(1.0f);
            layer->addElement(m_rectangle);
        }
    }
}

HandleSubview::~HandleSubview() = default;

void HandleSubview::setBounds(const VLCore::Rect& bounds) {
    // The strip is placed in this view's own coordinates, so it starts at 0, 0 and takes only the
    // size from the bounds.
    if (m_rectangle)
        m_rectangle->setBounds(VLCore::Rect(0.0f, 0.0f, bounds.width(), bounds.height()));
    BaseView::setBounds(bounds);
}

void HandleSubview::onSingleTouch(Gesture::SingleTouchInfo& info) {
    if (!m_target) return;
    if (m_kind == kHandleMore) {
        if (info.state != kBegin) return;
        const auto container = HandleContainerView::ofCurrentPage();
        // A press while the pop-up is shown leaves it open, where showPopup would close it and
        // build another.
        if (container && !container->isPopupShown()) container->showPopup();
        return;
    }
    invalidate(true);
    drag(info);
}

void HandleSubview::drag(Gesture::SingleTouchInfo& info) {
    const auto widget = std::dynamic_pointer_cast<WidgetView>(m_target);
    if (!widget) return;
    switch (info.state) {
        case kBegin:
            // A begin from another finger during a drag is ignored, so the first pointer keeps the
            // widget.
            if (m_dragging) return;
            m_pointerId = info.pointerId;
            m_lastPoint = info.point;
            m_dragging = true;
            widget->syncTransform(kBegin);
            break;
        case kMove: {
            // A second finger on the bar does not move the widget.
            if (!m_dragging || m_pointerId == -1 || m_pointerId != info.pointerId) return;
            VLCore::Matrix4 m = widget->getLocalTransform().getMatrix();
            m.translate(info.point.getX() - m_lastPoint.getX(),
                        info.point.getY() - m_lastPoint.getY(), 0.0f);
            // Stored before the clamp, so distance dragged past the board's edge is forgotten and
            // the widget moves back as soon as the finger reverses.
            m_lastPoint = info.point;
            const auto board = getBoardSize();
            // Clamped on the local copy, so the widget is not given a position outside the limits
            // even briefly.
            clampToBoard(m, widget->getBounds(), board.first, board.second);
            widget->setTransform(m);
            widget->syncTransform(kMove);
            break;
        }
        // A cancelled drag ends like a finished one: the widget stays where it was last moved and
        // is synced with kEnd.
        case kEnd:
        case kCancel:
            if (!m_dragging) return;
            m_dragging = false;
            m_lastPoint = VLCore::Point();
            widget->syncTransform(kEnd);
            break;
        default:
            break;
    }
}

void HandleSubview::clampToBoard(VLCore::Matrix4& m, const VLCore::Rect& b, int boardWidth,
                                 int boardHeight) {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    m.map(b.x(), 0.0f, left, top);
    m.map(b.width(), b.height(), right, bottom);
    // Subtracting two mapped points cancels the translation, so the size depends only on the rest
    // of the matrix, while m[12] and m[13] hold the position.
    const float width = right - left;
    const float height = bottom - top;
    const float margin = HandleContainerView::kBarHeight * m[0];
    // At scale 1, a widget 300 high on a board 1000 high has a margin of 80. At m[13] = 700 the
    // sum is 1080, so it is moved up to 620. At scale 2 the margin is 160.
    if (height + m[13] + margin > static_cast<float>(boardHeight))
        m[13] = static_cast<float>(boardHeight) - height - margin;
    if (m[13] < -margin) m[13] = -margin;
    if (width + m[12] > static_cast<float>(boardWidth))
        m[12] = static_cast<float>(boardWidth) - width;
    // Has to follow the right-edge check: a widget 1200 wide on a board 1000 wide is first put at
    // -200 and then brought back to 0, keeping its left edge in view.
    if (m[12] < 0.0f) m[12] = 0.0f;
}

}  // namespace VLRender::View
