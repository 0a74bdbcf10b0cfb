/*
 * Plays frames by choosing one from the elapsed time at each draw and handing it to an inner image
 * element, which does the drawing. No position is stored, so a late draw skips frames instead of
 * slowing the animation. Each draw requests the next, which keeps the animation running.
 */
#include "render/animated_image_element.h"

#include "render/element_kind.h"
#include "render/image_element.h"
#include "render/media/frame.h"

#include <algorithm>

namespace VLRender {

AnimatedImageElement::AnimatedImageElement(std::shared_ptr<Context> context,
                                           VLCore::TickClock clock)
    : VisualElement(std::move(context)), m_clock(std::move(clock)), m_startTime(m_clock()) {}

int AnimatedImageElement::getType() const {
    return static_cast<int>(ElementKind::AnimatedImage);
}

void AnimatedImageElement::setBounds(const VLCore::Rect& bounds) {
    VisualElement::setBounds(bounds);
    // The inner element does the drawing, so it needs the same bounds; one set later does not
    // receive them from here.
    if (m_imageElement) m_imageElement->setBounds(bounds);
}

void AnimatedImageElement::addFrame(std::shared_ptr<Media::Frame> frame) {
    m_frames.push_back(std::move(frame));
}

void AnimatedImageElement::setImageElement(std::shared_ptr<VisualElement> element) {
    invalidate(true);
    m_imageElement = std::move(element);
}

void AnimatedImageElement::setFrameInterval(int milliseconds) {
    m_frameInterval = milliseconds;
}

int AnimatedImageElement::currentFrameIndex() const {
    if (m_frames.empty()) return -1;
    // A zero or negative interval would divide by zero; such an animation shows its first frame.
    if (m_frameInterval <= 0) return 0;
    // A clock set back before the start shows the first frame rather than a negative index.
    const int64_t elapsed =
        std::max<int64_t>(0, (m_clock() - m_startTime) / VLCore::kTicksPerMillisecond);
    // With 4 frames of 80 ms, 250 ms gives index 3, while 400 ms gives 5, which wraps to 1.
    const int64_t index = elapsed / m_frameInterval;
    const auto count = static_cast<int64_t>(m_frames.size());
    return static_cast<int>(index > count - 1 ? index % count : index);
}

void AnimatedImageElement::draw(const Transform& world) {
    if (!m_imageElement) return;
    const int index = currentFrameIndex();
    // A null frame is skipped, leaving the inner element with the frame it had.
    if (index >= 0 && m_frames[index]) {
        if (auto* image = dynamic_cast<ImageElement*>(m_imageElement.get()))
            image->setFrame(m_frames[index]);
    }
    m_imageElement->render(world);
    invalidate(true);
}

}  // namespace VLRender
