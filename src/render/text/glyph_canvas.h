#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace VLRender::Media {
class GLRGBAFrame;
}

namespace VLRender::Text {

// Where glyphs are composed: 32-bit RGBA pixels, a pen and the extent drawn so far. Every write
// is clipped to the canvas, so a glyph placed partly outside costs only its outside part.
class GlyphCanvas {
public:
    static constexpr int kWidth = 2048;
    static constexpr int kHeight = 1280;

    GlyphCanvas();

    // Clears the pixels, the pen and the extent.
    void reset();
    void moveTo(int x, int y);
    // Every non-zero coverage byte becomes an opaque black pixel at the pen plus its column and
    // row; `pitch` bytes lie between the starts of two rows.
    void drawBitmap(int rows, int width, int pitch, const unsigned char* coverage);
    // The drawn extent as an RGBA frame; empty when nothing was drawn.
    std::shared_ptr<Media::GLRGBAFrame> toFrame() const;

    int penX() const { return m_penX; }
    int penY() const { return m_penY; }
    int maxX() const { return m_maxX; }
    int maxY() const { return m_maxY; }
    // RGBA bytes of the pixel at (x, y); (x, y) must lie on the canvas.
    const uint8_t* pixel(int x, int y) const { return &m_pixels[(y * kWidth + x) * 4]; }

private:
    std::vector<uint8_t> m_pixels;
    int m_penX = 0;
    int m_penY = 0;
    int m_maxX = 0;
    int m_maxY = 0;
};

}  // namespace VLRender::Text
