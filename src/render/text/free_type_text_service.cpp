/*
 * Decodes a line of UTF-8 text, has FreeType rasterise it glyph by glyph and stamps each bitmap on
 * a canvas, whose drawn extent becomes the frame. Nothing is rendered until init has opened a face
 * and made the canvas. Both are kept from one render to the next, so every render sets the pixel
 * size again and clears the canvas before it draws.
 */
#include "render/text/free_type_text_service.h"

#include "io/velorin_service.h"
#include "render/media/gl_rgba_frame.h"
#include "render/text/text_line.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace VLRender::Text {

namespace {

// Code points of a UTF-8 text; a malformed sequence yields U+FFFD and resumes at the next byte.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> codes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        }
        // The end is checked before any continuation byte is read, so a sequence cut short by the
        // end of the text is malformed. So is a lead byte such as 0x80, which matches no branch
        // and leaves the length 0.
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
            if ((bytes[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        codes.push_back(valid ? code : U'\uFFFD');
        i += valid ? length : 1;
    }
    return codes;
}

}  // namespace

FreeTypeTextService::~FreeTypeTextService() {
    releaseFont();
}

void FreeTypeTextService::releaseFont() {
    // The face goes first: closing the library destroys the faces opened from it.
    if (m_face) FT_Done_Face(m_face);
    if (m_library) FT_Done_FreeType(m_library);
    m_face = nullptr;
    m_library = nullptr;
}

bool FreeTypeTextService::init() {
    releaseFont();
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("freetype");
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return false;
    }
    // A failure from here on leaves the library open until the next init or the destructor; the
    // null face keeps renderText from drawing.
    const std::string path = VLIO::VelorinService::instance().getConfig("FontPath");
    if (path.empty()) {
        if (m_logger) m_logger->error("no font defined");
        return false;
    }
    const FT_Error error = FT_New_Face(m_library, path.c_str(), 0, &m_face);
    if (error != 0) {
        m_face = nullptr;
        if (m_logger) m_logger->info("create font face failed:%d %s", error, path.c_str());
        return false;
    }
    m_canvas = std::make_unique<GlyphCanvas>();
    return true;
}

int FreeTypeTextService::lineHeight() const {
    // The bounding box is in font units; scaled to the pixel size it is 26.6 fixed point.
    const FT_Fixed scale = m_face->size->metrics.y_scale;
    // The shift divides by 64 and drops the fraction: 3000 gives 46 pixels.
    return static_cast<int>(
        (FT_MulFix(m_face->bbox.yMax, scale) - FT_MulFix(m_face->bbox.yMin, scale)) >> 6);
}

std::shared_ptr<Media::GLRGBAFrame> FreeTypeTextService::renderText(
    std::shared_ptr<TextLine> line) {
    if (!m_face || !m_canvas || !line) return nullptr;
    if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(line->getFontSize())) != 0)
        return nullptr;
    // Must follow FT_Set_Pixel_Sizes, which sets the scale that lineHeight reads.
    const int height = lineHeight();
    m_canvas->reset();
    int penX = 0;
    // The pen's y is the baseline: starting one line height down leaves room for the part of a
    // glyph that rises above it.
    int penY = height;
    for (const char32_t code : decodeUtf8(line->getText())) {
        const FT_UInt glyph = FT_Get_Char_Index(m_face, code);
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_RENDER) != 0) {
            if (m_logger) m_logger->warning("can't read graph of %d\n", static_cast<int>(glyph));
            // A glyph that fails is left out and the pen stays, so the next glyph takes its place.
            continue;
        }
        const FT_Error error = FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL);
        if (error != 0) {
            const char* reason = FT_Error_String(error);
            if (m_logger) m_logger->warning("can't render glyph:%s", reason ? reason : "");
            continue;
        }
        const FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        m_canvas->moveTo(penX + slot->bitmap_left, penY - slot->bitmap_top);
        m_canvas->drawBitmap(static_cast<int>(bitmap.rows), static_cast<int>(bitmap.width),
                             bitmap.pitch, bitmap.buffer);
        penX += static_cast<int>(slot->advance.x >> 6);
        if (m_logger) m_logger->info("\n    pen_y     %d\n", penY);
        // Tested after drawing: a glyph that starts at x = 1999 still goes on this line, and the
        // next one starts at 0.
        if (penX >= kWrapWidth) {
            penX = 0;
            penY += line->getLineSpacing() + height;
        }
    }
    return m_canvas->toFrame();
}

}  // namespace VLRender::Text
