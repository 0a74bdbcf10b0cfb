/*
 * Blends two matrices by elapsed time and writes the result to a transform, while finish writes
 * the end matrix whole.
 */
#include "render/animation/matrix_animation.h"

#include "render/transform.h"

namespace VLRender::Animation {

MatrixAnimation::MatrixAnimation(const VLCore::Matrix4& start, const VLCore::Matrix4& end,
                                 int duration)
    : m_start(start), m_end(end) {
    setDuration(duration);
}

void MatrixAnimation::apply(Transform* target, int elapsed) {
    // With offset 100, duration 300 and elapsed 250, t is 0.5. It is not limited to 0..1, so a
    // time outside the step extrapolates.
    const float t =
        static_cast<float>(elapsed - getStartOffset()) / static_cast<float>(getDuration());
    VLCore::Matrix4 m;
    for (int index : {0, 1, 4, 5, 12, 13}) {
        const float endPart = m_end[index] * t;
        m[index] = static_cast<float>(static_cast<double>(m_start[index]) * (1.0 - t) + endPart);
    }
    target->setMatrix(m);
}

void MatrixAnimation::finish(Transform* target) {
    target->setMatrix(m_end);
}

}  // namespace VLRender::Animation
