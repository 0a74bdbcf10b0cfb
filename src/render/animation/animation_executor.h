#pragma once

#include "core/clock.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace VLRender {
class Transform;
}

namespace VLRender::Animation {

class AnimationGroup;

// Runs one animation group on one transform, measuring time on its clock. Stepped by the owning
// element's render; takes no lock. Always made with make_shared.
class AnimationExecutor : public std::enable_shared_from_this<AnimationExecutor> {
public:
    using FinishedCallback = std::function<void(std::shared_ptr<AnimationExecutor>)>;

    explicit AnimationExecutor(Transform* target, VLCore::TickClock clock = VLCore::nowTicks);

    void setAnimation(std::shared_ptr<AnimationGroup> group) { m_animation = std::move(group); }
    void restartClock() { m_startTicks = m_clock(); }
    // Restarts the clock and arms the animation at its first instant: the first step then
    // writes the target for its time, so the first frame already shows the animation under way.
    void start();
    // Runs on from another executor's start, as far on as that one is.
    void resumeFrom(const AnimationExecutor& other) { m_startTicks = other.m_startTicks; }
    // True when the target was written in this call (false once the last repetition ended with
    // a reset, and from then on).
    bool step();

    void setRepeatCount(int count) { m_repeatCount = count; }
    int getRepeatCount() const { return m_repeatCount; }
    void setOnFinished(FinishedCallback callback) { m_onFinished = std::move(callback); }
    void setResetOnEnd(bool reset) { m_resetOnEnd = reset; }
    int64_t getStartTicks() const { return m_startTicks; }
    std::shared_ptr<AnimationGroup> getAnimation() const { return m_animation; }

private:
    Transform* m_target;
    int m_repeatCount = 1;
    int64_t m_startTicks = 0;
    std::shared_ptr<AnimationGroup> m_animation;
    FinishedCallback m_onFinished;
    bool m_resetOnEnd = false;
    VLCore::TickClock m_clock;
};

}  // namespace VLRender::Animation
