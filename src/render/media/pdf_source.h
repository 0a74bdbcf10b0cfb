#pragma once

#include "render/media/base_source.h"
#include "render/media/image_size_probe.h"

#include <memory>
#include <string>

// MuPDF's handle types, declared here so that users need not see MuPDF's headers.
struct fz_context;
struct fz_document;

namespace VLRender::Media {

class PixelBufferPool;

// A PDF (or an office document converted to one) rendered a page at a time, stretched to the
// size the view asks for. Document JavaScript never runs and MuPDF prints nothing. Used on the
// render thread.
class PDFSource : public BaseSource {
public:
    // Neither side of a rendered page exceeds this.
    static constexpr float kMaxPageSide = static_cast<float>(kMaxShownPictureSide);

    ~PDFSource() override;

    // Page 0.
    std::shared_ptr<Frame> getFrame() override;
    // An RGB frame of the page stretched to exactly the target size (a target of 0 takes the
    // resource's converted size; a fraction of a pixel makes a whole one); empty when the
    // document is not open or the page cannot be drawn. A page drawn at the size of the frame
    // before reuses that frame's buffer once the frame is done with it.
    std::shared_ptr<Frame> renderPage(int pageIndex) override;
    bool open(const std::string& path) override;
    void close() override;

    void setTargetWidth(float width) { m_targetWidth = width; }
    void setTargetHeight(float height) { m_targetHeight = height; }
    int getPageCount() const { return m_pageCount; }
    int getCurrentPage() const { return m_currentPage; }
    bool isOpen() const { return m_document != nullptr; }
    // Whether the open document could run its scripts; always false.
    bool runsDocumentScripts() const;

private:
    int m_pageCount = 0;
    int m_currentPage = 0;
    fz_context* m_context = nullptr;
    fz_document* m_document = nullptr;
    std::string m_path;
    std::shared_ptr<PixelBufferPool> m_pixelBuffers;
    float m_targetWidth = 0.0f;
    float m_targetHeight = 0.0f;
};

}  // namespace VLRender::Media
