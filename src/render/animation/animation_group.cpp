/*
 * Runs its chains in parallel by handing the same target and elapsed time to each, in the order
 * they were added.
 */
#include "render/animation/animation_group.h"

namespace VLRender::Animation {

void AnimationGroup::addChain(std::shared_ptr<AnimationChain> chain) {
    // Read before the move below empties the pointer; the chain must not be null.
    if (chain->getDuration() > m_duration) m_duration = chain->getDuration();
    m_chains.push_back(std::move(chain));
}

void AnimationGroup::update(Transform* target, int elapsed) {
    for (const auto& chain : m_chains) chain->update(target, elapsed);
}

}  // namespace VLRender::Animation
