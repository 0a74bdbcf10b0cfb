/*
 * Answers the image kind as a plain int and leaves frame handling to subclasses.
 */
#include "render/image_element.h"

#include "render/element_kind.h"

namespace VLRender {

int ImageElement::getType() const {
    return static_cast<int>(ElementKind::Image);
}

void ImageElement::setFrame(std::shared_ptr<Media::Frame>) {}

}  // namespace VLRender
