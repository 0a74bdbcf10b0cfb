#pragma once

#include "core/log/logger.h"
#include "render/text/base_text_service.h"
#include "render/text/glyph_canvas.h"

#include <memory>

// FreeType's handle types, declared here so that users need not see FreeType's headers.
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace VLRender::Text {

// Rasterises text with FreeType in the font named by the engine setting "FontPath". Lines wrap
// once the pen passes kWrapWidth; no kerning.
class FreeTypeTextService : public BaseTextService {
public:
    // A line continues on the next one once the pen reaches this x.
    static constexpr int kWrapWidth = 2000;

    FreeTypeTextService() = default;
    ~FreeTypeTextService() override;
    FreeTypeTextService(const FreeTypeTextService&) = delete;
    FreeTypeTextService& operator=(const FreeTypeTextService&) = delete;

    // Opens face 0 of the font; logs and answers false without a path or a readable font.
    bool init() override;
    // Lays out the line's own UTF-8 text; empty without a face or without visible glyphs.
    std::shared_ptr<Media::GLRGBAFrame> renderText(std::shared_ptr<TextLine> line) override;

    // The canvas of the last render; empty until a font was opened.
    const GlyphCanvas* getCanvas() const { return m_canvas.get(); }

private:
    void releaseFont();
    // The face's bounding box at the current pixel size, in whole pixels.
    int lineHeight() const;

    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
    std::unique_ptr<GlyphCanvas> m_canvas;
};

}  // namespace VLRender::Text
