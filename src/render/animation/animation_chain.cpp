/*
 * Lays steps end to end on one time line and applies the one that covers the elapsed time. When
 * update moves on, switchTo finishes the steps left behind so that later ones build on their end
 * state.
 */
#include "render/animation/animation_chain.h"

namespace VLRender::Animation {

void AnimationChain::add(std::shared_ptr<BaseAnimation> step) {
    // The offset is taken before the duration grows: steps of 100 and 50 start at 0 and 100, for a
    // total of 150.
    step->setStartOffset(m_duration);
    m_duration += step->getDuration();
    m_steps.push_back(std::move(step));
}

std::shared_ptr<BaseAnimation> AnimationChain::findStep(int elapsed) const {
    // Both ends count, so at 100 the first of those steps still wins; past 150 none is found.
    for (const auto& step : m_steps)
        if (step->getStartOffset() <= elapsed &&
            elapsed <= step->getStartOffset() + step->getDuration())
            return step;
    return nullptr;
}

void AnimationChain::switchTo(const std::shared_ptr<BaseAnimation>& step, Transform* target) {
    if (step == m_current) return;
    // Finishes from the current step up to, not including, the new one. A null step matches none,
    // so the rest of the chain is finished.
    bool fromCurrent = false;
    for (const auto& candidate : m_steps) {
        if (candidate == step) break;
        if (candidate == m_current) fromCurrent = true;
        if (fromCurrent) candidate->finish(target);
    }
    m_current = step;
}

void AnimationChain::update(Transform* target, int elapsed) {
    const auto found = findStep(elapsed);
    switch (m_state) {
        case kIdle:
            // Starting from the front lets switchTo finish steps that a late first call has
            // already passed.
            m_current = m_steps.empty() ? nullptr : m_steps.front();
            switchTo(found, target);
            m_state = kRunning;
            break;
        case kRunning:
            switchTo(found, target);
            if (m_current) m_current->apply(target, elapsed);
            if (elapsed > m_duration) m_state = kFinished;
            break;
        default:
            break;
    }
}

}  // namespace VLRender::Animation
