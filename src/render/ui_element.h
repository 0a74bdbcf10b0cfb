#pragma once

#include "core/clock.h"
#include "core/rect.h"
#include "render/transform.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace VLCore {
class Point;
}

namespace VLRender {

class Context;

namespace Animation {
class AnimationExecutor;
class AnimationGroup;
}  // namespace Animation

// The base of everything drawn on the canvas, render elements and views alike: transforms,
// bounds, visibility, life state, the running animation and the render context. Rendering,
// animation and hit tests run on the render thread.
class UIElement : public std::enable_shared_from_this<UIElement> {
public:
    static constexpr int kLive = 1;
    static constexpr int kRemoved = 3;

    explicit UIElement(std::shared_ptr<Context> context);
    virtual ~UIElement() = 0;

    virtual void setBounds(const VLCore::Rect& bounds) { m_bounds = bounds; }
    virtual const VLCore::Rect& getBounds() const { return m_bounds; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return m_visible; }
    virtual void invalidate(bool force) = 0;
    virtual void setTransform(const VLCore::Matrix4& matrix);
    virtual void startAnimation(std::shared_ptr<Animation::AnimationGroup> group, int repeatCount,
                                bool resetOnEnd);
    virtual void render(const Transform& parent);
    virtual void onAnimationEnd(std::shared_ptr<Animation::AnimationExecutor> executor);
    virtual void startExitAnimation(std::shared_ptr<Animation::AnimationGroup> group);
    // Runs on with the animation the other element runs, from where that one is, in its place;
    // nothing when it runs none. For animations without a completion callback.
    void takeOverAnimation(const UIElement& other);
    virtual void remove() { markRemoved(); }
    virtual void updateAnimation();
    virtual bool hitTest(const VLCore::Point& point);
    virtual void draw(const Transform& world) = 0;
    virtual void onDetached() {}
    virtual void drawOverlay(const Transform&) {}
    virtual void onAttached() {}
    virtual void markRemoved();

    // Scene coordinates to this element's own, through the inverse world matrix.
    bool mapFromScene(VLCore::Point& point) const;
    // The world transform that input is mapped through (mapFromScene, hit tests).
    virtual VLCore::Matrix4 inputWorldMatrix() const { return m_worldTransform.getMatrix(); }

    int getState() const { return m_state; }
    std::shared_ptr<Context> getContext() const { return m_context; }
    Transform getLocalTransform() const;
    // The identity until an animation or setAnimationMatrix writes it.
    const Transform& getAnimationTransform() const;
    // Replaces the animation transform (drawn instead of the local one while it is not the
    // identity) until the running animation writes it again.
    void setAnimationMatrix(const VLCore::Matrix4& matrix) {
        animationState().transform.setMatrix(matrix);
    }
    // What the element draws with: the animation transform unless it is the identity.
    Transform getDrawnTransform() const;
    const Transform& getWorldTransform() const { return m_worldTransform; }
    std::shared_ptr<Animation::AnimationExecutor> getAnimationExecutor() const {
        return m_animationState ? m_animationState->executor : nullptr;
    }
    bool isAnimated() const { return m_animationState && m_animationState->executor; }
    // The clock of the animations this element starts from now on.
    void setAnimationClock(VLCore::TickClock clock) { animationState().clock = std::move(clock); }

protected:
    // Replaces the local matrix without asking for a frame.
    void setLocalMatrix(const VLCore::Matrix4& matrix);
    // Changes the local matrix in place, as one step no other thread can see half done.
    template <typename Change>
    void changeLocalMatrix(Change change) {
        LocalPlacement& local = localPlacement();
        std::lock_guard<std::mutex> guard(local.mutex);
        change(local.transform.getMatrix());
    }

    Transform m_worldTransform;
    VLCore::Rect m_bounds;
    bool m_visible = true;
    // Read by the executor thread, which replays remote ink onto live views only.
    std::atomic<int> m_state{kLive};
    std::shared_ptr<Context> m_context;

private:
    // What an element that animates keeps; most elements never do, and a board holds thousands.
    struct AnimationState {
        Transform transform;
        std::shared_ptr<Animation::AnimationExecutor> executor;
        VLCore::TickClock clock = VLCore::nowTicks;
    };

    AnimationState& animationState();
    std::shared_ptr<Animation::AnimationExecutor> makeAnimationExecutor(
        std::shared_ptr<Animation::AnimationGroup> group, int repeatCount);

    // The executor thread replays other participants' moves into the local transform while the
    // GUI thread draws the element and lays out its handles.
    struct LocalPlacement {
        std::mutex mutex;
        Transform transform;
    };

    // Made at the first placement other than the identity and kept until the element goes:
    // strokes, most of a board's elements, are never placed.
    LocalPlacement& localPlacement();

    std::atomic<LocalPlacement*> m_localPlacement{nullptr};
    std::unique_ptr<AnimationState> m_animationState;
};

}  // namespace VLRender
