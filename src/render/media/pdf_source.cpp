#include "render/media/pdf_source.h"

#include "render/media/gl_rgba_frame.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VLRender::Media {

namespace {

// Messages about damaged documents from other participants are not ours to print.
void ignoreMessage(void*, const char*) {}

constexpr size_t kRgbBytes = 3;

// Copies the pixmap's rows (which may be padded) into a packed RGB frame.
std::shared_ptr<GLRGBAFrame> toFrame(fz_context* context, fz_pixmap* pixmap) {
    const int width = fz_pixmap_width(context, pixmap);
    const int height = fz_pixmap_height(context, pixmap);
    if (!Frame::isAcceptableSize(width, height) || fz_pixmap_components(context, pixmap) != 3)
        return nullptr;
    const size_t rowBytes = static_cast<size_t>(width) * kRgbBytes;
    const size_t bytes = rowBytes * static_cast<size_t>(height);
    std::unique_ptr<char[]> pixels(new char[bytes]);
    const unsigned char* samples = fz_pixmap_samples(context, pixmap);
    const auto stride = static_cast<size_t>(fz_pixmap_stride(context, pixmap));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.get() + y * rowBytes, samples + y * stride, rowBytes);
    auto frame = std::make_shared<GLRGBAFrame>();
    frame->resetTextureRect();
    frame->adoptPicture(width, height, Frame::kRGB, std::move(pixels), bytes);
    return frame;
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
    m_context = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    if (!m_context) return false;
    fz_set_error_callback(m_context, ignoreMessage, nullptr);
    fz_set_warning_callback(m_context, ignoreMessage, nullptr);
    fz_document* document = nullptr;
    fz_var(document);
    fz_try(m_context) {
        fz_register_document_handlers(m_context);
        document = fz_open_document(m_context, path.c_str());
        if (pdf_document* pdf = pdf_specifics(m_context, document)) pdf_disable_js(m_context, pdf);
        m_pageCount = fz_count_pages(m_context, document);
    }
    fz_catch(m_context) {
        fz_drop_document(m_context, document);
        fz_drop_context(m_context);
        m_context = nullptr;
        m_pageCount = 0;
        return false;
    }
    m_document = document;
    return true;
}

void PDFSource::close() {
    if (!m_context) return;
    fz_try(m_context) {
        fz_drop_document(m_context, m_document);
    }
    fz_catch(m_context) {}
    fz_drop_context(m_context);
    m_document = nullptr;
    m_context = nullptr;
}

bool PDFSource::runsDocumentScripts() const {
    pdf_document* pdf = m_document ? pdf_specifics(m_context, m_document) : nullptr;
    return pdf && pdf_js_supported(m_context, pdf);
}

std::shared_ptr<Frame> PDFSource::renderPage(int pageIndex) {
    if (!m_document) return nullptr;
    m_currentPage = pageIndex;
    const float targetWidth = std::min(
        m_targetWidth != 0.0f ? m_targetWidth : static_cast<float>(getWidth()), kMaxPageSide);
    const float targetHeight = std::min(
        m_targetHeight != 0.0f ? m_targetHeight : static_cast<float>(getHeight()), kMaxPageSide);
    fz_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_var(page);
    fz_var(pixmap);
    // Only C objects live inside the jump region: a longjmp must not skip a C++ destructor.
    fz_try(m_context) {
        page = fz_load_page(m_context, m_document, pageIndex);
        const fz_rect bounds = fz_bound_page(m_context, page);
        const float pageWidth = std::trunc(bounds.x1 - bounds.x0);
        const float pageHeight = std::trunc(bounds.y1 - bounds.y0);
        if (pageWidth > 0 && pageHeight > 0 && targetWidth > 0 && targetHeight > 0) {
            const fz_matrix scale = fz_scale(targetWidth / pageWidth, targetHeight / pageHeight);
            pixmap = fz_new_pixmap_from_page(m_context, page, scale, fz_device_rgb(m_context), 0);
        }
    }
    fz_always(m_context) {
        fz_drop_page(m_context, page);
    }
    fz_catch(m_context) {
        fz_drop_pixmap(m_context, pixmap);
        return nullptr;
    }
    std::shared_ptr<GLRGBAFrame> frame = pixmap ? toFrame(m_context, pixmap) : nullptr;
    fz_drop_pixmap(m_context, pixmap);
    return frame;
}

}  // namespace VLRender::Media
