/*
 * Composes glyph bitmaps in a fixed pixel buffer and copies out the part in use. The extent runs
 * from the top left corner to m_maxX and m_maxY and grows as the pen moves and bitmaps are drawn.
 * Both reset and toFrame touch only that extent, so it has to cover every pixel written.
 */
#include "render/text/glyph_canvas.h"

#include "render/media/gl_rgba_frame.h"

#include <algorithm>
#include <cstring>

namespace VLRender::Text {

namespace {

constexpr uint8_t kOpaqueBlack[4] = {0, 0, 0, 255};
constexpr size_t kBytesPerPixel = 4;

}  // namespace

GlyphCanvas::GlyphCanvas() : m_pixels(static_cast<size_t>(kWidth) * kHeight * kBytesPerPixel) {}

void GlyphCanvas::reset() {
    // Every pixel written lies inside the extent: clearing it clears the canvas.
    const size_t rowBytes = static_cast<size_t>(m_maxX) * kBytesPerPixel;
    for (int y = 0; y < m_maxY; ++y)
        std::memset(&m_pixels[static_cast<size_t>(y) * kWidth * kBytesPerPixel], 0, rowBytes);
    m_penX = m_penY = m_maxX = m_maxY = 0;
}

void GlyphCanvas::moveTo(int x, int y) {
    m_penX = x;
    m_penY = y;
    // The pen's row counts towards the height even when no bitmap follows; the clamp keeps later
    // row loops inside the buffer.
    m_maxY = std::clamp(std::max(m_maxY, y), 0, kHeight);
}

void GlyphCanvas::drawBitmap(int rows, int width, int pitch, const unsigned char* coverage) {
    if (!coverage || rows <= 0 || width <= 0) return;
    for (int row = 0; row < rows; ++row) {
        const int y = m_penY + row;
        if (y < 0 || y >= kHeight) continue;
        const unsigned char* source = coverage + static_cast<ptrdiff_t>(row) * pitch;
        for (int column = 0; column < width; ++column) {
            const int x = m_penX + column;
            // Zero coverage leaves the pixel as it was, so overlapping glyph boxes do not erase
            // each other.
            if (x < 0 || x >= kWidth || source[column] == 0) continue;
            std::memcpy(&m_pixels[(static_cast<size_t>(y) * kWidth + x) * kBytesPerPixel],
                        kOpaqueBlack, kBytesPerPixel);
        }
    }
    // The whole bitmap box counts, blank columns included: a pen at 2040 and a width of 20 give
    // 2048, not 2060.
    m_maxX = std::clamp(std::max(m_maxX, m_penX + width), 0, kWidth);
    m_maxY = std::clamp(std::max(m_maxY, m_penY + rows), 0, kHeight);
}

std::shared_ptr<Media::GLRGBAFrame> GlyphCanvas::toFrame() const {
    auto frame = std::make_shared<Media::GLRGBAFrame>();
    if (!frame->setSize(m_maxX, m_maxY, Media::Frame::kRGBA)) return nullptr;
    const size_t rowBytes = static_cast<size_t>(m_maxX) * kBytesPerPixel;
    for (int y = 0; y < m_maxY; ++y)
        std::memcpy(frame->getPixels() + y * rowBytes,
                    &m_pixels[static_cast<size_t>(y) * kWidth * kBytesPerPixel], rowBytes);
    return frame;
}

}  // namespace VLRender::Text
