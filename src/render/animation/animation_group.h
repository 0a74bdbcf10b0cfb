#pragma once

#include "render/animation/animation_chain.h"

#include <list>
#include <memory>

namespace VLRender::Animation {

// Chains that run side by side; the group lasts as long as its longest chain. It keeps no
// time itself: the executor passes the elapsed milliseconds.
class AnimationGroup {
public:
    void addChain(std::shared_ptr<AnimationChain> chain);
    std::shared_ptr<AnimationChain> createChain() const {
        return std::make_shared<AnimationChain>();
    }
    void update(Transform* target, int elapsed);

    int getDuration() const { return m_duration; }
    const std::list<std::shared_ptr<AnimationChain>>& getChains() const { return m_chains; }

private:
    std::list<std::shared_ptr<AnimationChain>> m_chains;
    int m_duration = 0;
};

}  // namespace VLRender::Animation
