#pragma once

#include "render/media/gl_frame.h"

#include <memory>

namespace VLRender::Media {

// Three one-channel textures filled from the Y, U and V planes of an I420 picture; rotation and
// mirroring are applied through the texture coordinates. The plane copies are kept for the
// next picture.
class GLYUVFrame : public GLFrame {
public:
    GLYUVFrame();

    bool prepare() override;
    void release() override;
    void resetTexture(std::shared_ptr<Context>) override {}
    void resolveTexture(std::shared_ptr<Context>) override {}
    // Pictures with a size outside 1..kMaxSide, strides narrower than the picture or missing
    // planes are dropped.
    void setFrameData(const FrameData& data) override;
    void upload() override;

    GLuint getYTexture() const { return m_textures[0]; }
    GLuint getUTexture() const { return m_textures[1]; }
    GLuint getVTexture() const { return m_textures[2]; }
    int getYStride() const { return m_strides[0]; }
    int getUStride() const { return m_strides[1]; }
    int getVStride() const { return m_strides[2]; }
    size_t getPlaneBytes(int plane) const { return m_planeBytes[plane]; }

private:
    void setRotation(int rotation, bool mirror);
    void uploadPlane(const void* data, int width, int height, int plane);

    GLuint m_textures[3] = {0, 0, 0};
    std::unique_ptr<unsigned char[]> m_planes[3];
    size_t m_planeBytes[3] = {0, 0, 0};
    int m_strides[3] = {0, 0, 0};
};

}  // namespace VLRender::Media
