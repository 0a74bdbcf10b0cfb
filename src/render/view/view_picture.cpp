#include "render/view/view_picture.h"

#include "render/context.h"
#include "render/element_kind.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/image_element.h"
#include "render/model_layer.h"
#include "render/view/base_view.h"

namespace VLRender::View {

std::shared_ptr<ImageElement> addSpritePicture(BaseView& view, const std::string& name) {
    const auto context = view.getContext();
    auto image = std::dynamic_pointer_cast<ImageElement>(
        view.getModelLayer()->createElement(static_cast<int>(ElementKind::Image), context));
    if (!image) return nullptr;
    const VLCore::Rect& bounds = view.getBounds();
    image->setBounds(VLCore::Rect(0.0f, 0.0f, bounds.width(), bounds.height()));
    view.getModelLayer()->addElement(image);
    const auto service = std::dynamic_pointer_cast<GL::GLRenderService>(
        context ? context->getRenderService() : nullptr);
    const auto textures = service ? service->getTextureService() : nullptr;
    image->setFrame(textures ? textures->getTexture(name) : nullptr);
    return image;
}

}  // namespace VLRender::View
