/*
 * Combines transforms by multiplying their matrices; composedWith also multiplies the scales and
 * takes the parameters from the left-hand side.
 */
#include "render/transform.h"

namespace VLRender {

void Transform::multiply(VLCore::Matrix4& out, const Transform& other) const {
    out = m_matrix * other.m_matrix;
}

Transform Transform::composedWith(const Transform& local) const {
    Transform composed;
    multiply(composed.m_matrix, local);
    composed.m_scale = local.m_scale * m_scale;
    composed.m_parameters = m_parameters;
    return composed;
}

}  // namespace VLRender
