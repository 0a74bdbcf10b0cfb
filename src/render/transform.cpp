#include "render/transform.h"

namespace VLRender {

void Transform::multiply(VLCore::Matrix4& out, const Transform& other) const {
    out = m_matrix * other.m_matrix;
}

}  // namespace VLRender
