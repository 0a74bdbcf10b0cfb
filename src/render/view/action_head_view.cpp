#include "render/view/action_head_view.h"

#include "render/context.h"
#include "render/element_kind.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/image_element.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_decoder.h"
#include "render/model_layer.h"

namespace VLRender::View {

namespace {

constexpr float kHeadSize = 64.0f;

}  // namespace

ActionHeadView::ActionHeadView(std::shared_ptr<Context> context, std::string imagePath)
    : BaseView(context), m_imagePath(std::move(imagePath)) {
    if (m_imagePath.empty()) return;
    m_image = std::dynamic_pointer_cast<ImageElement>(
        getModelLayer()->createElement(static_cast<int>(ElementKind::Image), context));
    if (!m_image) return;
    // The view has no size yet; its layout gives the element the view's bounds.
    m_image->setBounds(VLCore::Rect(m_bounds.width(), 0.0f, kHeadSize, kHeadSize));
    const auto service = std::dynamic_pointer_cast<GL::GLRenderService>(
        context ? context->getRenderService() : nullptr);
    const auto textures = service ? service->getTextureService() : nullptr;
    std::shared_ptr<Media::Frame> frame = textures ? textures->getTexture(m_imagePath) : nullptr;
    if (!frame) {
        if (auto decoded = loadImageFrame(m_imagePath, Media::kMaxShownPictureSide)) {
            decoded->setCached(true);
            if (textures) textures->addTexture(m_imagePath, decoded);
            frame = std::move(decoded);
        }
    }
    if (!frame) return;
    m_image->setFrame(frame);
    getModelLayer()->addElement(m_image);
}

}  // namespace VLRender::View
