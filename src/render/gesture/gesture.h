#pragma once

#include "core/matrix4.h"

namespace VLRender::Gesture {

// The gesture values handed to a view's onGesture.
class BaseGesture {
public:
    static constexpr int kSingleTouch = 1;
    static constexpr int kManipulation = 3;
    static constexpr int kZoom = 4;
    static constexpr int kPageSwipe = 7;

    virtual ~BaseGesture() = default;
    int getKind() const { return m_kind; }

protected:
    explicit BaseGesture(int kind) : m_kind(kind) {}

private:
    int m_kind;
};

// A swipe across the page: state 2 asks for the next page, 3 for the previous one.
class PageSwipeGesture : public BaseGesture {
public:
    static constexpr int kNext = 2;
    static constexpr int kPrevious = 3;

    explicit PageSwipeGesture(int state) : BaseGesture(kPageSwipe), m_state(state) {}
    int getState() const { return m_state; }

private:
    int m_state;
};

class ManipulationGesture : public BaseGesture {
public:
    ManipulationGesture() : BaseGesture(kManipulation) {}

    VLCore::Matrix4& getTransform() { return m_transform; }
    void setTransform(const VLCore::Matrix4& transform) { m_transform = transform; }

private:
    VLCore::Matrix4 m_transform;
};

// One step of a two-finger zoom: how far the focus moved since the previous step and the
// scale factor of the step (1 for a pan).
class ZoomGesture : public BaseGesture {
public:
    ZoomGesture() : BaseGesture(kZoom) {}

    float getDeltaX() const { return m_deltaX; }
    float getDeltaY() const { return m_deltaY; }
    float getScale() const { return m_scale; }
    void setDeltaX(float deltaX) { m_deltaX = deltaX; }
    void setDeltaY(float deltaY) { m_deltaY = deltaY; }
    void setScale(float scale) { m_scale = scale; }

private:
    float m_deltaX = 0.0f;
    float m_deltaY = 0.0f;
    float m_scale = 1.0f;
};

}  // namespace VLRender::Gesture
