/*
 * Maps pixels to clip space: at 1920 by 1080, (0, 0) becomes (-1, 1) and (1920, 1080) becomes (1,
 * -1).
 */
#include "render/camera.h"

namespace VLRender {

void Camera::setViewport(int width, int height) {
    m_width = width;
    m_height = height;
    VLCore::Matrix4 m;
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = 2.0f / static_cast<float>(width);
    m[5] = -2.0f / static_cast<float>(height);
    m[10] = -1.0f;
    m[12] = -1.0f;
    m[13] = 1.0f;
    m[15] = 1.0f;
    m_projection.setMatrix(m);
}

// Needs the height from setViewport, and a later setViewport drops the scroll. With height 1080
// and y 270 the entry becomes 1.5.
void Camera::setScrollY(float y) {
    m_projection.getMatrix()[13] =
        static_cast<float>(1.0 + 2.0 * static_cast<double>(y) / static_cast<double>(m_height));
}

}  // namespace VLRender
