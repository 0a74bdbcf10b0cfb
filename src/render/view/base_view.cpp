#include "render/view/base_view.h"

#include "render/context.h"
#include "render/gl/gl_model_layer.h"

namespace VLRender::View {

BaseView::BaseView(std::shared_ptr<Context> context)
    : UIElement(std::move(context)), m_layer(std::make_shared<GL::GLModelLayer>(this)) {}

BaseView::~BaseView() = default;

void BaseView::invalidate(bool) {
    if (m_context) m_context->requestRender(1);
}

void BaseView::draw(const Transform& world) {
    m_layer->render(world);
}

void BaseView::onElementInvalidated(VisualElement*, bool handled) {
    if (!handled) invalidate(true);
}

}  // namespace VLRender::View
