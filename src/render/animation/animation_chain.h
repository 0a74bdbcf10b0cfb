#pragma once

#include "render/animation/base_animation.h"

#include <list>
#include <memory>

namespace VLRender::Animation {

// Steps that run one after the other.
class AnimationChain {
public:
    static constexpr int kIdle = 0;
    static constexpr int kRunning = 1;
    static constexpr int kFinished = 2;

    // Places the step after the ones already added.
    void add(std::shared_ptr<BaseAnimation> step);
    // The first call only arms the chain; later calls write the target for `elapsed`, and one
    // past the total duration finishes it.
    void update(Transform* target, int elapsed);

    int getState() const { return m_state; }
    int getDuration() const { return m_duration; }

private:
    std::shared_ptr<BaseAnimation> findStep(int elapsed) const;
    // Steps skipped by a late frame still leave their end state, in order.
    void switchTo(const std::shared_ptr<BaseAnimation>& step, Transform* target);

    std::list<std::shared_ptr<BaseAnimation>> m_steps;
    int m_state = kIdle;
    std::shared_ptr<BaseAnimation> m_current;
    int m_duration = 0;
};

}  // namespace VLRender::Animation
