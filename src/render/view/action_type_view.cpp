/*
 * Chooses a sprite by kind and shows it through one image element, all within the constructor.
 * Nothing is looked up again later, so the picture stays what it was at creation.
 */
#include "render/view/action_type_view.h"

#include "render/context.h"
#include "render/element_kind.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/image_element.h"
#include "render/model_layer.h"

namespace VLRender::View {

namespace {

constexpr float kToolSize = 64.0f;

}  // namespace

ActionTypeView::ActionTypeView(std::shared_ptr<Context> context, int kind)
    : BaseView(context), m_kind(kind) {
    const char* picture = kind == kPen ? "pen.png" : kind == kEraser ? "eraser.png" : nullptr;
    // The kind is already stored, so getKind still reports it while getImage stays null.
    if (!picture) return;
    m_image = std::dynamic_pointer_cast<ImageElement>(
        getModelLayer()->createElement(static_cast<int>(ElementKind::Image), context));
    if (!m_image) return;
    m_image->setBounds(VLCore::Rect(0.0f, 0.0f, kToolSize, kToolSize));
    getModelLayer()->addElement(m_image);
    // A missing context, a render service of another type or a missing texture service all end in
    // a null frame.
    const auto service = std::dynamic_pointer_cast<GL::GLRenderService>(
        context ? context->getRenderService() : nullptr);
    const auto textures = service ? service->getTextureService() : nullptr;
    // A name the sprite sheet lacks draws nothing.
    m_image->setFrame(textures ? textures->getTexture(picture) : nullptr);
}

}  // namespace VLRender::View
