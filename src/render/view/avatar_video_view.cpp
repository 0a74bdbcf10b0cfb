/*
 * Passes pictures from a shared video source to a video element at draw time, so the pushing side
 * and the drawing side meet only in the source.
 */
#include "render/view/avatar_video_view.h"

#include "render/element_kind.h"
#include "render/media/video_source.h"
#include "render/model_layer.h"
#include "render/video_element.h"

namespace VLRender::View {

AvatarVideoView::AvatarVideoView(std::string userId, int width, int height,
                                 std::shared_ptr<Context> context)
    : BaseView(context),
      m_userId(std::move(userId)),
      m_width(width),
      m_height(height),
      m_source(std::make_shared<Media::VideoSource>()) {
    m_video = std::dynamic_pointer_cast<VideoElement>(
        getModelLayer()->createElement(static_cast<int>(ElementKind::Video), context));
    if (m_video) getModelLayer()->addElement(m_video);
}

void AvatarVideoView::draw(const Transform& world) {
    // Fetched anew on each draw, so the element follows the source without being told of new
    // pictures.
    if (m_video) m_video->setFrame(m_source->getFrame());
    BaseView::draw(world);
}

void AvatarVideoView::setVideoSize(int width, int height) {
    m_width = width;
    m_height = height;
    // Only the source learns the new size here; the view's bounds stay as they are.
    m_source->initFrames(width, height);
}

void AvatarVideoView::releaseVideoFrames() {
    m_source->releaseWaiters();
}

}  // namespace VLRender::View
