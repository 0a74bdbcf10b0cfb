#pragma once

#include "render/visual_element.h"

#include <memory>

namespace VLRender {

namespace Media {
class Frame;
}

// An element that shows one picture over its bounds (images, document pages, sprites).
class ImageElement : public VisualElement {
public:
    using VisualElement::VisualElement;

    int getType() const override;
    // The picture to show; this base keeps nothing.
    virtual void setFrame(std::shared_ptr<Media::Frame> frame);
};

}  // namespace VLRender
