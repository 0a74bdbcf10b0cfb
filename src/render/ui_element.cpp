/*
 * Places, animates, draws and hit-tests an element. Each render steps the animation, picks the
 * animation or the local transform, multiplies it onto the parent's and stores the result as the
 * world transform, which input is mapped through by default. The local transform is shared between
 * threads and guarded by a mutex; the animation state has no lock. Both are allocated only when
 * first needed.
 */
#include "render/ui_element.h"

#include "core/point.h"
#include "render/animation/animation_executor.h"

#include <cmath>

namespace VLRender {

namespace {

// The animation transform counts only when its 2-D affine part differs from the identity.
bool isAffineIdentity(const VLCore::Matrix4& m) {
    // Entries 0, 1, 4 and 5 are the linear part, 12 and 13 the translation; a change in depth
    // alone does not count.
    const int indices[6] = {0, 1, 4, 5, 12, 13};
    const float identity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        if (!(m[indices[i]] == identity[i])) return false;  // NaN differs too
    return true;
}

}  // namespace

UIElement::UIElement(std::shared_ptr<Context> context) : m_context(std::move(context)) {}

UIElement::~UIElement() {
    // The atomic holds an owning raw pointer, so no other thread may still be using the placement
    // here.
    delete m_localPlacement.load();
}

void UIElement::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    invalidate(true);
}

void UIElement::setTransform(const VLCore::Matrix4& matrix) {
    setLocalMatrix(matrix);
    invalidate(true);
}

UIElement::LocalPlacement& UIElement::localPlacement() {
    // The acquire pairs with the release in the exchange below, so a thread that sees the pointer
    // also sees a fully built mutex and transform.
    LocalPlacement* placement = m_localPlacement.load(std::memory_order_acquire);
    if (placement) return *placement;
    auto made = std::make_unique<LocalPlacement>();
    // Another thread may place the element at the same time: the first placement made stays.
    if (m_localPlacement.compare_exchange_strong(placement, made.get(), std::memory_order_acq_rel))
        return *made.release();
    // The failed exchange has loaded the winner's pointer into placement, and made frees the
    // losing copy.
    return *placement;
}

void UIElement::setLocalMatrix(const VLCore::Matrix4& matrix) {
    static const VLCore::Matrix4 kIdentity;
    // An element never placed needs no allocation for the identity. Once a placement exists, the
    // identity must be written too, or the old matrix would stay.
    if (!m_localPlacement.load(std::memory_order_acquire) && matrix == kIdentity) return;
    LocalPlacement& local = localPlacement();
    std::lock_guard<std::mutex> guard(local.mutex);
    local.transform.setMatrix(matrix);
}

Transform UIElement::getLocalTransform() const {
    LocalPlacement* local = m_localPlacement.load(std::memory_order_acquire);
    if (!local) return Transform();
    std::lock_guard<std::mutex> guard(local->mutex);
    return local->transform;
}

const Transform& UIElement::getAnimationTransform() const {
    static const Transform kIdentity;
    return m_animationState ? m_animationState->transform : kIdentity;
}

UIElement::AnimationState& UIElement::animationState() {
    if (!m_animationState) m_animationState = std::make_unique<AnimationState>();
    return *m_animationState;
}

std::shared_ptr<Animation::AnimationExecutor> UIElement::makeAnimationExecutor(
    std::shared_ptr<Animation::AnimationGroup> group, int repeatCount) {
    AnimationState& state = animationState();
    // The executor writes through this address, so the animation state, once made, must stay where
    // it is while an executor may step.
    auto executor = std::make_shared<Animation::AnimationExecutor>(&state.transform, state.clock);
    executor->setRepeatCount(repeatCount);
    executor->setAnimation(std::move(group));
    state.executor = executor;
    return executor;
}

void UIElement::startAnimation(std::shared_ptr<Animation::AnimationGroup> group, int repeatCount,
                               bool resetOnEnd) {
    auto executor = makeAnimationExecutor(std::move(group), repeatCount);
    if (resetOnEnd) executor->setResetOnEnd(true);
    executor->start();
}

void UIElement::takeOverAnimation(const UIElement& other) {
    const auto running = other.getAnimationExecutor();
    // Only an animation with a repeat count of at least 1 is taken over.
    if (!running || running->getRepeatCount() < 1) return;
    animationState().transform = other.getAnimationTransform();
    makeAnimationExecutor(running->getAnimation(), running->getRepeatCount())->resumeFrom(*running);
}

void UIElement::startExitAnimation(std::shared_ptr<Animation::AnimationGroup> group) {
    auto executor = makeAnimationExecutor(std::move(group), 1);
    // A weak reference: the executor is owned by this element and must not keep it alive.
    std::weak_ptr<UIElement> self = weak_from_this();
    // Set before start, so that the end cannot be missed. The element must already be owned by a
    // shared_ptr: otherwise the weak reference is empty and onAnimationEnd is not called.
    executor->setOnFinished([self](std::shared_ptr<Animation::AnimationExecutor> finished) {
        if (auto element = self.lock()) element->onAnimationEnd(std::move(finished));
    });
    executor->start();
    invalidate(true);
}

void UIElement::onAnimationEnd(std::shared_ptr<Animation::AnimationExecutor>) {
    markRemoved();
}

void UIElement::updateAnimation() {
    if (isAnimated() && m_animationState->executor->step()) invalidate(true);
}

// The two transforms are alternatives and are not multiplied together: an animation has to include
// the element's placement in its own matrix, and whenever that matrix is exactly the identity, the
// local transform shows instead.
Transform UIElement::getDrawnTransform() const {
    return !m_animationState || isAffineIdentity(m_animationState->transform.getMatrix())
               ? getLocalTransform()
               : m_animationState->transform;
}

void UIElement::render(const Transform& parent) {
    updateAnimation();
    const Transform chosen = getDrawnTransform();
    Transform world;
    parent.multiply(world.getMatrix(), chosen);
    world.setScale(chosen.getScale() * parent.getScale());
    world.setParameters(parent.getParameters());
    // Stored before the visibility check, so a hidden element's animation and input mapping stay
    // current.
    m_worldTransform = world;
    if (!m_visible) return;
    draw(m_worldTransform);
    drawOverlay(m_worldTransform);
}

// The bounds are in the element's own coordinates: with a world matrix that moves by (100, 0), the
// scene point (130, 5) is tested as (30, 5).
bool UIElement::hitTest(const VLCore::Point& point) {
    VLCore::Point mapped = point;
    mapFromScene(mapped);
    return m_bounds.contains(mapped.getX(), mapped.getY());
}

bool UIElement::mapFromScene(VLCore::Point& point) const {
    VLCore::Matrix4 inverse = inputWorldMatrix();
    inverse.invert();
    float x = 0.0f, y = 0.0f;
    inverse.map(point.getX(), point.getY(), x, y);
    point.setX(x);
    point.setY(y);
    return true;
}

// Only flags the element and asks for a frame; nothing is detached here.
void UIElement::markRemoved() {
    m_state = kRemoved;
    invalidate(true);
}

}  // namespace VLRender
