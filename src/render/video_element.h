#pragma once

#include "render/visual_element.h"

#include <memory>

namespace VLRender {

namespace Media {
class Frame;
}

// An element that shows the current picture of a video stream over its bounds.
class VideoElement : public VisualElement {
public:
    using VisualElement::VisualElement;

    int getType() const override;
    // The picture to show; this base keeps nothing.
    virtual void setFrame(std::shared_ptr<Media::Frame> frame);
};

}  // namespace VLRender
