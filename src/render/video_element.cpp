/*
 * Reports the video element kind and drops each frame passed to it.
 */
#include "render/video_element.h"

#include "render/element_kind.h"

namespace VLRender {

int VideoElement::getType() const {
    return static_cast<int>(ElementKind::Video);
}

void VideoElement::setFrame(std::shared_ptr<Media::Frame>) {}

}  // namespace VLRender
