#pragma once

#include "core/clock.h"
#include "render/visual_element.h"

#include <memory>
#include <vector>

namespace VLRender {

namespace Media {
class Frame;
}

// A short looping animation (the loading indicator): the frame shown is derived from the time
// since construction, so animations made together stay in step, and an inner image element
// draws it.
class AnimatedImageElement : public VisualElement {
public:
    static constexpr int kDefaultFrameInterval = 80;  // milliseconds per frame

    explicit AnimatedImageElement(std::shared_ptr<Context> context,
                                  VLCore::TickClock clock = VLCore::nowTicks);

    int getType() const override;
    void setBounds(const VLCore::Rect& bounds) override;
    // Shows the frame the elapsed time gives through the inner element and asks for the next
    // frame; without an inner element nothing happens.
    void draw(const Transform& world) override;

    void addFrame(std::shared_ptr<Media::Frame> frame);
    // The element that shows the current frame: an image element.
    void setImageElement(std::shared_ptr<VisualElement> element);
    void setFrameInterval(int milliseconds);
    // The index the elapsed time gives, -1 without frames.
    int currentFrameIndex() const;

private:
    std::vector<std::shared_ptr<Media::Frame>> m_frames;
    int m_frameInterval = kDefaultFrameInterval;
    VLCore::TickClock m_clock;
    int64_t m_startTime;
    std::shared_ptr<VisualElement> m_imageElement;
};

}  // namespace VLRender
