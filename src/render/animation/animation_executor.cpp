/*
 * Feeds an animation group the milliseconds since its start tick and counts down repetitions as
 * each reaches its duration. The target is written before the end is tested, so the final state is
 * applied too.
 */
#include "render/animation/animation_executor.h"

#include "render/animation/animation_group.h"
#include "render/transform.h"

namespace VLRender::Animation {

AnimationExecutor::AnimationExecutor(Transform* target, VLCore::TickClock clock)
    : m_target(target), m_clock(std::move(clock)) {}

void AnimationExecutor::start() {
    restartClock();
    if (m_animation) m_animation->update(m_target, 0);
}

bool AnimationExecutor::step() {
    if (m_repeatCount < 1 || !m_animation) return false;
    const int64_t elapsed = (m_clock() - m_startTicks) / VLCore::kTicksPerMillisecond;
    m_animation->update(m_target, static_cast<int>(elapsed));
    // Compared unsigned: a clock set back gives a negative time, which counts as past the end.
    const auto duration = static_cast<int64_t>(m_animation->getDuration());
    if (static_cast<uint64_t>(elapsed) < static_cast<uint64_t>(duration)) return true;
    if (--m_repeatCount > 0) {
        // The next repetition starts from now; time past the end is not carried over.
        restartClock();
        return true;
    }
    if (m_onFinished) m_onFinished(shared_from_this());
    // Without a reset this call still wrote the target, so it returns true; the next finds the
    // count at 0 and returns false.
    if (!m_resetOnEnd) return true;
    m_target->setIdentity();
    m_target->setScale(1.0f);
    return false;
}

}  // namespace VLRender::Animation
