#pragma once

#include "core/matrix4.h"

namespace VLRender {

class RenderParameters;

// The transform handed down the element tree while rendering, with the scale and the settings
// of the render pass.
class Transform {
public:
    VLCore::Matrix4& getMatrix() { return m_matrix; }
    const VLCore::Matrix4& getMatrix() const { return m_matrix; }
    void setMatrix(const VLCore::Matrix4& matrix) { m_matrix = matrix; }
    float getScale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    RenderParameters* getParameters() const { return m_parameters; }
    void setParameters(RenderParameters* parameters) { m_parameters = parameters; }

    // The matrix only; scale and parameters are left as they are.
    void setIdentity() { m_matrix.setIdentity(); }
    // out = this * other (this one on the left).
    void multiply(VLCore::Matrix4& out, const Transform& other) const;
    // What an element draws with: this (the world) times its local transform, the scales
    // multiplied, this pass's parameters.
    Transform composedWith(const Transform& local) const;
    void rotate(float degrees) { m_matrix.rotateZ(degrees); }
    void scale(float sx, float sy) { m_matrix.scale(sx, sy, 1.0f); }
    void translate(float x, float y) { m_matrix.translate(x, y, 0.0f); }

private:
    VLCore::Matrix4 m_matrix;
    float m_scale = 1.0f;
    RenderParameters* m_parameters = nullptr;
};

}  // namespace VLRender
