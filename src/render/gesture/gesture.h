#pragma once

#include "core/matrix4.h"

namespace VLRender::Gesture {

// The gesture values handed to a view's onGesture.
class BaseGesture {
public:
    static constexpr int kSingleTouch = 1;
    static constexpr int kManipulation = 3;
    static constexpr int kZoom = 4;

    virtual ~BaseGesture() = default;
    int getKind() const { return m_kind; }

protected:
    explicit BaseGesture(int kind) : m_kind(kind) {}

private:
    int m_kind;
};

class ManipulationGesture : public BaseGesture {
public:
    ManipulationGesture() : BaseGesture(kManipulation) {}

    VLCore::Matrix4& getTransform() { return m_transform; }
    void setTransform(const VLCore::Matrix4& transform) { m_transform = transform; }

private:
    VLCore::Matrix4 m_transform;
};

}  // namespace VLRender::Gesture
