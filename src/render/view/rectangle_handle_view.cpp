/*
 * Draws a thin frame around a target view and keeps a scale button in its lower right corner.
 * bindTarget passes the target on to the button, and setBounds moves frame and button together.
 */
#include "render/view/rectangle_handle_view.h"

#include "render/color.h"
#include "render/element_kind.h"
#include "render/gl/gl_rectangle_element.h"
#include "render/model_layer.h"
#include "render/view/text_view.h"
#include "render/view/widget_scale_button.h"

namespace VLRender::View {

namespace {

// With a button size of 40, a rectangle of (10, 20, 300, 200) gives (270, 180, 40, 40). A
// rectangle smaller than the button lets the result reach past its left or top edge.
VLCore::Rect cornerOf(const VLCore::Rect& r) {
    const float size = WidgetScaleButton::kSize;
    return VLCore::Rect(r.x() + r.width() - size, r.y() + r.height() - size, size, size);
}

}  // namespace

RectangleHandleView::RectangleHandleView(std::shared_ptr<Context> context)
    : BaseView(std::move(context)) {
    m_touchEnabled = true;
    const auto layer = getModelLayer();
    m_frame = std::dynamic_pointer_cast<GL::GLRectangleElement>(
        layer->createElement(static_cast<int>(ElementKind::Rectangle), m_context));
    if (m_frame) {
        // Practically transparent inside: only the border shows.
        m_frame->setRectColor(Color(255, 255, 255, 1));
        m_frame->setBorderColor(Color(0, 0, 0, 100));
        m_frame->setLineWidth(kFrameWidth);
        layer->addElement(m_frame);
    }
    m_scaleButton = std::make_shared<WidgetScaleButton>(m_context);
    // Only a first placement; setBounds computes the corner again whenever the bounds change.
    m_scaleButton->setBounds(cornerOf(m_bounds));
    addSubview(m_scaleButton);
}

RectangleHandleView::~RectangleHandleView() = default;

void RectangleHandleView::bindTarget(std::shared_ptr<BaseView> target) {
    m_target = std::move(target);
    m_scaleButton->bindTarget(m_target);
    // Text views get no scale button. A null target fails the cast as well and so leaves the
    // button visible.
    m_scaleButton->setVisible(!std::dynamic_pointer_cast<TextView>(m_target));
}

void RectangleHandleView::setBounds(const VLCore::Rect& bounds) {
    BaseView::setBounds(bounds);
    m_scaleButton->setBounds(cornerOf(bounds));
    if (m_frame) m_frame->setBounds(bounds);
}

}  // namespace VLRender::View
