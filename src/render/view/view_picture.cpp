/*
 * Creates an image element on a view's layer and gives it a named texture, found by way of the
 * view's context and its render service.
 */
#include "render/view/view_picture.h"

#include "render/context.h"
#include "render/element_kind.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/image_element.h"
#include "render/model_layer.h"
#include "render/view/base_view.h"

namespace VLRender::View {

std::shared_ptr<ImageElement> addPictureElement(BaseView& view, const std::string& name) {
    const auto context = view.getContext();
    const auto layer = view.getModelLayer();
    // The cast also turns an element of another type into null, and nothing is added to the layer
    // then.
    auto picture = std::dynamic_pointer_cast<ImageElement>(
        layer->createElement(static_cast<int>(ElementKind::Image), context));
    if (!picture) return nullptr;
    picture->setBounds(view.getBounds());
    layer->addElement(picture);
    // Context, GL service and texture service may each be absent; the element is still returned,
    // with a null frame.
    const auto service = std::dynamic_pointer_cast<GL::GLRenderService>(
        context ? context->getRenderService() : nullptr);
    const auto textures = service ? service->getTextureService() : nullptr;
    picture->setFrame(textures ? textures->getTexture(name) : nullptr);
    return picture;
}

}  // namespace VLRender::View
