/*
 * Keeps one MuPDF document open and draws its pages into RGB frames. open creates the context, the
 * document and a buffer pool, which then exist together until close. renderPage takes a buffer
 * from the pool, has MuPDF draw straight into it and passes it to a new frame along with the pool
 * it should return to. MuPDF errors are caught in the method they occur in and become false or an
 * empty frame.
 */
#include "render/media/pdf_source.h"

#include "render/media/gl_rgba_frame.h"
#include "render/media/pixel_buffer_pool.h"
#include "render/media/quiet_pdf_context.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>

namespace VLRender::Media {

namespace {

constexpr int kRgbBytes = 3;
// Float noise in a target computed from a page's extents must not add a pixel column or row.
constexpr float kSideTolerance = 0.001f;

// 0 (refused as a size) for a target that is not positive.
int pixelSide(float target) {
    // Written as a negation so that NaN gives 0 too.
    if (!(target > 0.0f)) return 0;
    // A target of 595.0005 becomes 595, while 595.3 becomes 596. The cap is applied before
    // rounding, so the result never exceeds 4096.
    return static_cast<int>(std::ceil(std::min(target, PDFSource::kMaxPageSide) - kSideTolerance));
}

}  // namespace

PDFSource::~PDFSource() {
    // MuPDF's objects are not kept past their source.
    close();
}

std::shared_ptr<Frame> PDFSource::getFrame() {
    return renderPage(0);
}

bool PDFSource::open(const std::string& path) {
    close();
    m_path = path;
    m_context = newQuietPdfContext(FZ_STORE_UNLIMITED);
    if (!m_context) return false;
    fz_document* document = nullptr;
    fz_var(document);
    fz_try(m_context) {
        fz_register_document_handlers(m_context);
        document = fz_open_document(m_context, path.c_str());
        // pdf_specifics gives null for a document that is not a PDF. Scripts are switched off
        // before any page is touched.
        if (pdf_document* pdf = pdf_specifics(m_context, document)) pdf_disable_js(m_context, pdf);
        m_pageCount = fz_count_pages(m_context, document);
    }
    // Clearing m_context makes a later close return at once instead of dropping the context twice.
    fz_catch(m_context) {
        fz_drop_document(m_context, document);
        fz_drop_context(m_context);
        m_context = nullptr;
        m_pageCount = 0;
        return false;
    }
    // Set only after everything in the block succeeded, so isOpen and renderPage never see a
    // document that failed to open.
    m_document = document;
    m_pixelBuffers = std::make_shared<PixelBufferPool>();
    return true;
}

void PDFSource::close() {
    if (!m_context) return;
    // The document is dropped while its context still exists, since dropping it needs the context.
    fz_try(m_context) {
        fz_drop_document(m_context, m_document);
    }
    fz_catch(m_context) {}
    fz_drop_context(m_context);
    m_document = nullptr;
    m_context = nullptr;
    m_pixelBuffers.reset();
}

bool PDFSource::runsDocumentScripts() const {
    pdf_document* pdf = m_document ? pdf_specifics(m_context, m_document) : nullptr;
    return pdf && pdf_js_supported(m_context, pdf);
}

std::shared_ptr<Frame> PDFSource::renderPage(int pageIndex) {
    // An open document implies that m_context and m_pixelBuffers are set as well.
    if (!m_document) return nullptr;
    m_currentPage = pageIndex;
    const int width =
        pixelSide(m_targetWidth != 0.0f ? m_targetWidth : static_cast<float>(getWidth()));
    const int height =
        pixelSide(m_targetHeight != 0.0f ? m_targetHeight : static_cast<float>(getHeight()));
    // Checked before the byte count is computed or a buffer taken. At 1000 x 1414 the frame needs
    // 1000 * 1414 * 3 = 4,242,000 bytes.
    if (!Frame::isAcceptableSize(width, height)) return nullptr;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * kRgbBytes;
    std::unique_ptr<char[]> pixels = m_pixelBuffers->take(bytes);
    auto* samples = reinterpret_cast<unsigned char*>(pixels.get());
    fz_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    int drawn = 0;
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    fz_var(drawn);
    // Only C objects live inside the jump region: a longjmp must not skip a C++ destructor.
    fz_try(m_context) {
        page = fz_load_page(m_context, m_document, pageIndex);
        const fz_rect bounds = fz_bound_page(m_context, page);
        const float pageWidth = bounds.x1 - bounds.x0;
        const float pageHeight = bounds.y1 - bounds.y0;
        // An empty page box would divide by zero below; drawn stays 0 and the page counts as not
        // drawable. Otherwise a 612 x 792 page drawn into 1224 x 1584 is scaled by 2, after its
        // origin has been moved to (0, 0).
        if (pageWidth > 0 && pageHeight > 0) {
            // The page's box, whatever its origin, fills the frame edge to edge.
            const fz_matrix toFrame = fz_pre_translate(
                fz_scale(width / pageWidth, height / pageHeight), -bounds.x0, -bounds.y0);
            // The pixmap only borrows samples: dropping it leaves the buffer to pixels. It has no
            // alpha, and its rows are packed at three bytes a pixel.
            pixmap = fz_new_pixmap_with_data(m_context, fz_device_rgb(m_context), width, height,
                                             nullptr, 0, width * kRgbBytes, samples);
            // The buffer may still hold an earlier page, and a page does not paint its own white
            // background.
            fz_clear_pixmap_with_value(m_context, pixmap, 0xff);
            device = fz_new_draw_device(m_context, toFrame, pixmap);
            fz_run_page(m_context, page, device, fz_identity, nullptr);
            // Closing flushes pending drawing and may itself fail, so drawn is set only
            // afterwards.
            fz_close_device(m_context, device);
            drawn = 1;
        }
    }
    fz_always(m_context) {
        fz_drop_device(m_context, device);
        fz_drop_pixmap(m_context, pixmap);
        fz_drop_page(m_context, page);
    }
    fz_catch(m_context) {
        drawn = 0;
    }
    // The buffer goes back to the pool, so a page that fails does not cost the next one its reuse.
    if (!drawn) {
        m_pixelBuffers->giveBack(std::move(pixels), bytes);
        return nullptr;
    }
    auto frame = std::make_shared<GLRGBAFrame>();
    frame->resetTextureRect();
    frame->adoptPicture(width, height, Frame::kRGB, std::move(pixels), bytes);
    frame->givePixelsBackTo(m_pixelBuffers);
    return frame;
}

}  // namespace VLRender::Media
