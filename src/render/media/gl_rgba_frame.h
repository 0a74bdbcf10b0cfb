#pragma once

#include "render/media/gl_frame.h"

#include <memory>

namespace VLRender::Media {
class PixelBufferPool;
}

namespace VLRender::Media {

// One texture filled from one packed pixel buffer (luminance, RGB, RGBA or BGRA); it can also
// stand for a sub-rectangle of an atlas texture it shares.
class GLRGBAFrame : public GLFrame {
public:
    ~GLRGBAFrame() override;

    // Also allocates the pixel buffer the caller fills: one byte per pixel for luminance, four
    // otherwise. False, with nothing allocated, for a size outside 1..kMaxSide.
    bool setSize(int width, int height, int format) override;
    bool prepare() override;
    void release() override;
    void resetTexture(std::shared_ptr<Context> context) override;
    void resolveTexture(std::shared_ptr<Context> context) override;
    void setFrameData(const FrameData& data) override;
    void upload() override;

    // Takes the buffer of `size` bytes; the next prepare uploads it.
    void setPixels(std::unique_ptr<char[]> data, size_t size);
    // A decoded picture of a size already checked: the frame takes its buffer.
    void adoptPicture(int width, int height, int format, std::unique_ptr<char[]> data, size_t size);
    char* getPixels() const { return m_pixels.get(); }
    size_t getPixelBytes() const { return m_pixelBytes; }
    GLuint getTextureId() const { return m_texture; }
    void setTextureId(GLuint texture) { m_texture = texture; }
    // Draws from the atlas's texture; this frame never deletes it.
    void shareTexture(const std::shared_ptr<GLRGBAFrame>& atlas);
    void setFreeAfterUpload(bool free) { m_freeAfterUpload = free; }
    // Where the buffer goes when the frame is done with it (uploaded, released or destroyed),
    // while the pool lives.
    void givePixelsBackTo(std::weak_ptr<PixelBufferPool> pool) { m_pixelPool = std::move(pool); }

private:
    void allocatePixels(size_t bytes);
    void dropPixels();

    GLuint m_texture = 0;
    std::unique_ptr<char[]> m_pixels;
    size_t m_pixelBytes = 0;
    std::weak_ptr<PixelBufferPool> m_pixelPool;
};

}  // namespace VLRender::Media
