#pragma once

#include "render/transform.h"

namespace VLRender {

// The orthographic projection of a screen or scene: pixel coordinates with the origin at the
// top-left and y down onto clip space, plus a view matrix for scrolling and zooming.
class Camera {
public:
    void setViewport(int width, int height);
    // Shows the content at y pixels at the top edge.
    void setScrollY(float y);
    void setViewMatrix(const VLCore::Matrix4& matrix) { m_view.setMatrix(matrix); }

    Transform& getProjection() { return m_projection; }
    const Transform& getProjection() const { return m_projection; }
    Transform& getViewMatrix() { return m_view; }
    const Transform& getViewMatrix() const { return m_view; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

private:
    Transform m_projection;
    Transform m_view;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace VLRender
