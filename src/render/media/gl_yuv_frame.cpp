/*
 * Copies I420 pictures into three planes and uploads each plane to its own one-channel texture.
 * setFrameData checks and copies the picture under m_dataLock and clears m_uploaded; the next
 * prepare calls upload, which takes over the data size and fills the textures under the same lock.
 * The planes outlive the upload, so pictures of the same size and strides reuse them without
 * allocating. Rotation changes only the texture coordinates, not the pixels.
 */
#include "render/media/gl_yuv_frame.h"

#include <algorithm>
#include <cstring>

namespace VLRender::Media {

GLYUVFrame::GLYUVFrame() {
    m_format = kI420;
    m_freeAfterUpload = false;
}

void GLYUVFrame::setRotation(int rotation, bool mirror) {
    // Corners left-top, left-bottom, right-top, right-bottom for each rotation, then mirrored.
    static const float kCorners[4][2][8] = {
        {{0, 0, 0, 1, 1, 0, 1, 1}, {1, 0, 1, 1, 0, 0, 0, 1}},
        {{0, 1, 1, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 1, 1}},
        {{1, 1, 1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 1, 1, 0}},
        {{1, 0, 0, 0, 1, 1, 0, 1}, {1, 1, 0, 1, 1, 0, 0, 0}},
    };
    // Keeps the table index within 0..3, as 270 / 90 = 3; for another angle the previous corners
    // stay.
    if (rotation % 90 != 0 || rotation < 0 || rotation > 270) return;
    const float* corners = kCorners[rotation / 90][mirror ? 1 : 0];
    std::copy(corners, corners + 8, m_texCoords);
}

void GLYUVFrame::setFrameData(const FrameData& data) {
    const int strides[3] = {data.yStride ? data.yStride : data.width,
                            data.uStride ? data.uStride : data.width / 2,
                            data.vStride ? data.vStride : data.width / 2};
    const unsigned char* planes[3] = {data.yPlane, data.uPlane, data.vPlane};
    if (!isAcceptableSize(data.width, data.height) || !planes[0] || !planes[1] || !planes[2] ||
        strides[0] < data.width || strides[1] < data.width / 2 || strides[2] < data.width / 2 ||
        strides[0] > 2 * kMaxSide || strides[1] > kMaxSide || strides[2] > kMaxSide)
        return;
    std::lock_guard<std::mutex> guard(m_dataLock);
    setRotation(data.rotation, data.mirror);
    const auto height = static_cast<size_t>(data.height);
    // U and V have half as many rows as Y: 640 x 480 with strides 640, 320, 320 takes 307200,
    // 76800 and 76800 bytes.
    const size_t bytes[3] = {height * static_cast<size_t>(strides[0]),
                             height * static_cast<size_t>(strides[1]) / 2,
                             height * static_cast<size_t>(strides[2]) / 2};
    // Compared with the copies' own size, not the frame's: the frame takes the data size only
    // at upload, so a size that returns before then would otherwise overrun smaller copies.
    if (std::memcmp(strides, m_strides, sizeof strides) != 0 || data.height != m_dataHeight ||
        data.width != m_dataWidth || !m_planes[0]) {
        // All three planes are replaced together, so a check of m_planes[0] answers for the other
        // two.
        for (int p = 0; p < 3; ++p) {
            m_planes[p].reset(new unsigned char[bytes[p]]);
            m_planeBytes[p] = bytes[p];
            m_strides[p] = strides[p];
        }
        m_dataWidth = data.width;
        m_dataHeight = data.height;
    }
    for (int p = 0; p < 3; ++p) std::memcpy(m_planes[p].get(), planes[p], bytes[p]);
    m_uploaded = 0;
}

bool GLYUVFrame::prepare() {
    if (isUploaded()) return true;
    if (!m_textures[0]) initializeOpenGLFunctions();
    upload();
    return true;
}

void GLYUVFrame::upload() {
    std::lock_guard<std::mutex> guard(m_dataLock);
    // Without planes m_uploaded stays 0, so the next prepare tries again.
    if (!m_planes[0]) return;
    if (m_width != m_dataWidth || m_height != m_dataHeight) {
        glDeleteTextures(3, m_textures);
        // Zero ids make uploadPlane create new textures; GL ignores zeros passed to
        // glDeleteTextures.
        std::fill(m_textures, m_textures + 3, 0u);
        m_width = m_dataWidth;
        m_height = m_dataHeight;
    }
    // Rows are tightly packed at their stride, which need not be a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The texture is as wide as the stride, not the picture: with stride 704 and width 640, only
    // the first 640 of 704 columns are picture.
    uploadPlane(m_planes[0].get(), m_strides[0], m_height, 0);
    uploadPlane(m_planes[1].get(), m_strides[1], m_height / 2, 1);
    uploadPlane(m_planes[2].get(), m_strides[2], m_height / 2, 2);
    m_uploaded = 1;
    notifyUploaded();
}

void GLYUVFrame::uploadPlane(const void* data, int width, int height, int plane) {
    GLuint& texture = m_textures[plane];
    const bool created = !texture;
    if (created) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // These settings stay with the texture object, so they are set once. GL's default minifying
    // filter expects mipmaps, which are not made here.
    if (created) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Storage is defined anew on each upload, so a changed stride needs no new texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLYUVFrame::release() {
    if (m_textures[0] || m_textures[1] || m_textures[2]) glDeleteTextures(3, m_textures);
    std::fill(m_textures, m_textures + 3, 0u);
    std::lock_guard<std::mutex> guard(m_dataLock);
    for (int p = 0; p < 3; ++p) {
        // An empty m_planes[0] makes the next setFrameData allocate again, even for a picture of
        // the same size.
        m_planes[p].reset();
        m_planeBytes[p] = 0;
    }
}

}  // namespace VLRender::Media
