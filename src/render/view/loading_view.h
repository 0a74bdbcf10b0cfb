#pragma once

#include "core/clock.h"
#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

class AnimatedImageElement;

namespace View {

// The spinning animation of a loading view, or the failure picture in its place. Pictures come
// by name from the texture service (the board's sprite sheet); a missing one draws nothing.
class LoadingAnimationView : public BaseView {
public:
    enum State : int { kLoading = 0, kFailed = 1, kDone = 2 };
    static constexpr float kAnimationSize = 64.0f;
    static constexpr float kFailureWidth = 504.0f;
    static constexpr float kFailureHeight = 312.0f;
    static constexpr int kAnimationFrames = 12;

    explicit LoadingAnimationView(std::shared_ptr<Context> context,
                                  VLCore::TickClock clock = VLCore::nowTicks);
    ~LoadingAnimationView() override;

    // Builds the animation from the frames "1.png" to "12.png" that exist.
    void start();
    // Builds the failure picture, enlarges the view to it and has the parent re-centre it.
    void showFailure();
    // 0 loading (the animation does not come back once gone), 1 failed, 2 nothing shown.
    void setState(int state);
    int getState() const { return m_state; }
    std::shared_ptr<AnimatedImageElement> getAnimation() const { return m_animation; }
    std::shared_ptr<AnimatedImageElement> getFailure() const { return m_failure; }

private:
    std::shared_ptr<AnimatedImageElement> makeAnimatedImage(const VLCore::Rect& bounds);

    VLCore::TickClock m_clock;
    std::shared_ptr<AnimatedImageElement> m_animation;
    std::shared_ptr<AnimatedImageElement> m_failure;
    int m_state = kLoading;
};

// What a widget shows while its content is fetched and decoded: a translucent white panel with
// the animation in its middle, or the failure picture once the content cannot be had. Takes no
// input.
class LoadingView : public BaseView {
public:
    explicit LoadingView(std::shared_ptr<Context> context,
                         VLCore::TickClock clock = VLCore::nowTicks);
    ~LoadingView() override;

    void setState(int state);
    void showFailure();
    std::shared_ptr<LoadingAnimationView> getAnimationView() const { return m_animationView; }

private:
    std::shared_ptr<LoadingAnimationView> m_animationView;
};

}  // namespace View
}  // namespace VLRender
