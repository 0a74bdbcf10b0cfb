/*
 * Turns a transition identifier into a slide and builds groups that hold one matrix step. Control
 * runs from createByKind to the left or right slide, which picks the two x positions from the
 * board width, then through makeSlide to createMatrixAnimation. No call changes the factory, so
 * one shared instance can serve its callers, and each animation built is a new group.
 */
#include "render/animation/animation_factory.h"

#include "core/hub/channel_board.h"

#include "render/animation/animation_group.h"
#include "render/animation/matrix_animation.h"

namespace VLRender::Animation {

const VLCore::Guid AnimationFactory::SlideInFromRight("208e7362-1224-44fe-8797-8d740dbced95");
const VLCore::Guid AnimationFactory::SlideOutToLeft("0f451fc6-e1ee-47c0-90db-035b95c926a0");
const VLCore::Guid AnimationFactory::SlideOutToRight("3196bb72-068d-11e8-ba89-0ed5f89f718b");
const VLCore::Guid AnimationFactory::SlideInFromLeft("c945c932-5202-42dd-8519-8d474b87699e");

AnimationFactory& AnimationFactory::instance() {
    static AnimationFactory factory;
    return factory;
}

std::shared_ptr<AnimationGroup> AnimationFactory::createByKind(const VLCore::Guid& kind) const {
    // The flag has opposite senses on the two sides: true slides out on the right but in on the
    // left.
    if (kind == SlideInFromRight) return makeRightSlide(false);
    if (kind == SlideOutToRight) return makeRightSlide(true);
    if (kind == SlideInFromLeft) return makeLeftSlide(true);
    if (kind == SlideOutToLeft) return makeLeftSlide(false);
    return nullptr;
}

std::shared_ptr<AnimationGroup> AnimationFactory::createMatrixAnimation(
    const VLCore::Matrix4& start, const VLCore::Matrix4& end, int duration) const {
    auto group = std::make_shared<AnimationGroup>();
    auto chain = group->createChain();
    // The step goes in before addChain, which reads the chain's duration just once.
    chain->add(std::make_shared<MatrixAnimation>(start, end, duration));
    group->addChain(chain);
    return group;
}

std::shared_ptr<AnimationGroup> AnimationFactory::makeSlide(float startX, float endX) const {
    VLCore::Matrix4 start;
    VLCore::Matrix4 end;
    // Entry 12 is the x translation; the other entries are the same in both matrices.
    start[12] = startX;
    end[12] = endX;
    return createMatrixAnimation(start, end, kSlideDuration);
}

float AnimationFactory::boardWidth() {
    const auto board = VLCore::getChannelBoard();
    return static_cast<float>(board ? board->getBoardSize().first : kDefaultBoardWidth);
}

std::shared_ptr<AnimationGroup> AnimationFactory::makeLeftSlide(bool reverse) const {
    const float width = boardWidth();
    // With a width of 2048, the reversed slide starts at -2048 and ends at 0.
    return reverse ? makeSlide(-width, 0.0f) : makeSlide(0.0f, -width);
}

std::shared_ptr<AnimationGroup> AnimationFactory::makeRightSlide(bool reverse) const {
    const float width = boardWidth();
    return reverse ? makeSlide(0.0f, width) : makeSlide(width, 0.0f);
}

}  // namespace VLRender::Animation
