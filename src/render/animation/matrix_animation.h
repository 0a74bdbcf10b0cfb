#pragma once

#include "core/matrix4.h"
#include "render/animation/base_animation.h"

namespace VLRender::Animation {

// Interpolates the 2-D affine part (scale, rotation, shear, x and y translation) between two
// matrices; every other entry of the target becomes identity.
class MatrixAnimation : public BaseAnimation {
public:
    MatrixAnimation() = default;
    MatrixAnimation(const VLCore::Matrix4& start, const VLCore::Matrix4& end, int duration);

    void apply(Transform* target, int elapsed) override;
    void finish(Transform* target) override;

    const VLCore::Matrix4& getStartMatrix() const { return m_start; }
    const VLCore::Matrix4& getEndMatrix() const { return m_end; }

private:
    VLCore::Matrix4 m_start;
    VLCore::Matrix4 m_end;
};

}  // namespace VLRender::Animation
