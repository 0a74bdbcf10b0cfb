/*
 * Holds one packed picture in memory and turns it into one GL texture. Producers supply the buffer
 * under m_dataLock; prepare then calls upload, which hands the pixels to GL, sets m_uploaded and
 * drops the buffer unless m_freeAfterUpload is off. setPixels and setFrameData clear m_uploaded,
 * which makes the next prepare upload again. A frame that shares an atlas only borrows the atlas's
 * texture id, so release leaves that texture alone.
 */
#include "render/media/gl_rgba_frame.h"

#include "core/hub/channel_board.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/media/pixel_buffer_pool.h"

#include <cstring>

namespace VLRender::Media {

namespace {

struct UploadFormat {
    GLint internalFormat;
    GLenum format;
    size_t bytesPerPixel;
};

bool uploadFormat(int format, UploadFormat& out) {
    switch (format) {
        case Frame::kLuminance:
            out = {GL_LUMINANCE, GL_LUMINANCE, 1};
            return true;
        case Frame::kRGB:
            out = {GL_RGB, GL_RGB, 3};
            return true;
        case Frame::kRGBA:
            out = {GL_RGBA, GL_RGBA, 4};
            return true;
        case Frame::kBGRA:
            // The texture is stored as RGBA; only the source order differs, so shaders sample BGRA
            // pictures like RGBA ones.
            out = {GL_RGBA, GL_BGRA_EXT, 4};
            return true;
        default:
            return false;
    }
}

size_t pixelBytes(int width, int height, size_t bytesPerPixel) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel;
}

}  // namespace

// Only the pixel buffer goes here. Deleting the texture needs the GL context, so release has to
// run first.
GLRGBAFrame::~GLRGBAFrame() {
    dropPixels();
}

bool GLRGBAFrame::setSize(int width, int height, int format) {
    if (!isAcceptableSize(width, height)) return false;
    std::lock_guard<std::mutex> guard(m_dataLock);
    Frame::setSize(width, height, format);
    // RGB gets four bytes per pixel too: a 2 x 2 picture has 16 bytes, of which upload reads 12.
    allocatePixels(pixelBytes(width, height, format == kLuminance ? 1 : 4));
    return true;
}

void GLRGBAFrame::allocatePixels(size_t bytes) {
    m_pixels.reset(new char[bytes]());
    m_pixelBytes = bytes;
}

void GLRGBAFrame::dropPixels() {
    // The pool is held weakly: if it is gone, the reset below frees the buffer instead.
    if (const auto pool = m_pixelPool.lock()) pool->giveBack(std::move(m_pixels), m_pixelBytes);
    m_pixels.reset();
    m_pixelBytes = 0;
}

void GLRGBAFrame::setPixels(std::unique_ptr<char[]> data, size_t size) {
    std::lock_guard<std::mutex> guard(m_dataLock);
    m_pixels = std::move(data);
    m_pixelBytes = m_pixels ? size : 0;
    m_uploaded = 0;
}

void GLRGBAFrame::adoptPicture(int width, int height, int format, std::unique_ptr<char[]> data,
                               size_t size) {
    // The qualified call skips this class's setSize, which would allocate a buffer only for
    // setPixels to replace it.
    Frame::setSize(width, height, format);
    setPixels(std::move(data), size);
}

void GLRGBAFrame::setFrameData(const FrameData& data) {
    const unsigned char* source = nullptr;
    size_t bytesPerPixel = 4;
    switch (data.format) {
        case FrameData::kRGB:
            source = data.rgbData;
            bytesPerPixel = 3;
            break;
        case FrameData::kRGBA:
            source = data.rgbaData;
            break;
        case FrameData::kBGRA:
            source = data.bgraData;
            break;
        default:
            break;
    }
    std::lock_guard<std::mutex> guard(m_dataLock);
    if (source && isAcceptableSize(data.width, data.height)) {
        const size_t bytes = pixelBytes(data.width, data.height, bytesPerPixel);
        // The buffer may have been freed by an upload, or sized for another format.
        if (!m_pixels || m_pixelBytes != bytes || data.width != m_width || data.height != m_height)
            allocatePixels(bytes);
        // Only the data size changes here; m_width and m_height follow in upload, where the old
        // texture can be deleted.
        m_dataWidth = data.width;
        m_dataHeight = data.height;
        std::memcpy(m_pixels.get(), source, bytes);
    }
    m_uploaded = 0;
}

bool GLRGBAFrame::prepare() {
    if (isUploaded()) return true;
    {
        // The lock ends with this block because upload takes the same non-recursive mutex; upload
        // therefore checks m_pixels again.
        std::lock_guard<std::mutex> guard(m_dataLock);
        if (!m_pixels) return false;
    }
    initializeOpenGLFunctions();
    upload();
    return true;
}

void GLRGBAFrame::upload() {
    std::lock_guard<std::mutex> guard(m_dataLock);
    // A 640 x 480 frame given 1280 x 720 data loses its texture here and takes the new size. A
    // data size of 0 means setFrameData has stored no picture, so the frame keeps its own size.
    if (m_dataWidth != m_width || m_dataHeight != m_height) {
        if (m_texture) glDeleteTextures(1, &m_texture);
        m_texture = 0;
        if (m_dataWidth) m_width = m_dataWidth;
        if (m_dataHeight) m_height = m_dataHeight;
    }
    const bool created = !m_texture;
    if (created) glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    if (created) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    // Rows have no padding: an RGB row of 3 pixels is 9 bytes, but GL's default alignment of 4
    // would step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadFormat format;
    // GL reads width x height pixels from the buffer: never more than it holds.
    if (uploadFormat(m_format, format) && m_pixels &&
        pixelBytes(m_width, m_height, format.bytesPerPixel) <= m_pixelBytes) {
        glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, m_width, m_height, 0, format.format,
                     GL_UNSIGNED_BYTE, m_pixels.get());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    m_uploaded = 1;
    notifyUploaded();
    // Once the buffer is gone, prepare still succeeds because m_uploaded is set; the next
    // setFrameData allocates a new one.
    if (m_freeAfterUpload) dropPixels();
}

void GLRGBAFrame::release() {
    if (!m_sharesAtlas && m_texture) {
        const auto board = VLCore::getChannelBoard();
        if (const auto logger = board ? board->getLogger() : nullptr)
            logger->info("\n m_textureId %d\n", static_cast<int>(m_texture));
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    // A producer may be copying into the buffer, so it is dropped only under the lock.
    std::lock_guard<std::mutex> guard(m_dataLock);
    dropPixels();
}

void GLRGBAFrame::resetTexture(std::shared_ptr<Context>) {
    // Forgets the id without deleting the texture, unlike release; resolveTexture can then fetch
    // the atlas's current id by name.
    m_texture = 0;
}

void GLRGBAFrame::resolveTexture(std::shared_ptr<Context> context) {
    if (!m_sharesAtlas || !context) return;
    const auto service =
        std::dynamic_pointer_cast<GL::GLRenderService>(context->getRenderService());
    if (!service) return;
    if (auto atlas = std::dynamic_pointer_cast<GLRGBAFrame>(
            service->getTextureService()->getTexture(m_atlasName)))
        m_texture = atlas->getTextureId();
}

void GLRGBAFrame::shareTexture(const std::shared_ptr<GLRGBAFrame>& atlas) {
    m_atlasName = atlas->getName();
    m_sharesAtlas = true;
    m_format = atlas->getFormat();
    m_texture = atlas->getTextureId();
    // Lets prepare succeed although this frame has no pixels of its own.
    if (atlas->isUploaded()) m_uploaded = 1;
}

}  // namespace VLRender::Media
