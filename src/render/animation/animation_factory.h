#pragma once

#include "core/guid.h"
#include "core/matrix4.h"

#include <memory>

namespace VLRender::Animation {

class AnimationGroup;

// Builds the animations the board uses, among them the page transitions.
class AnimationFactory {
public:
    // Page-transition identifiers.
    static const VLCore::Guid SlideInFromRight;
    static const VLCore::Guid SlideOutToLeft;
    static const VLCore::Guid SlideOutToRight;
    static const VLCore::Guid SlideInFromLeft;
    // Board width in board units before the board exists.
    static constexpr int kDefaultBoardWidth = 2048;
    static constexpr int kSlideDuration = 300;

    static AnimationFactory& instance();

    // Empty for an identifier that names no transition.
    std::shared_ptr<AnimationGroup> createByKind(const VLCore::Guid& kind) const;
    std::shared_ptr<AnimationGroup> createMatrixAnimation(const VLCore::Matrix4& start,
                                                          const VLCore::Matrix4& end,
                                                          int duration) const;
    // Left: 0 to -W, or -W to 0 when reversed. Right: +W to 0, or 0 to +W when reversed.
    std::shared_ptr<AnimationGroup> makeLeftSlide(bool reverse) const;
    std::shared_ptr<AnimationGroup> makeRightSlide(bool reverse) const;

private:
    std::shared_ptr<AnimationGroup> makeSlide(float startX, float endX) const;
    // The channel board's width, read each time a slide is built.
    static float boardWidth();
};

}  // namespace VLRender::Animation
