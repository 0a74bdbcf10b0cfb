/*
 * Measures a document's first page with a MuPDF context that lives for a single call. The page's
 * bounds are copied out inside the fz_try block, the page, document and context are dropped in
 * that order, and only then are the bounds turned into whole points.
 */
#include "render/media/pdf_probe.h"

#include "render/media/quiet_pdf_context.h"

#include <mupdf/fitz.h>

#include <cmath>

namespace VLRender::Media {
namespace {

// The condition is negated so that a NaN side is refused as well, and it precedes the casts so
// they stay in range. An A4 page of 595.28 x 841.89 gives 595 x 841.
PictureSize boundsToSize(const fz_rect& bounds) {
    const double width = std::trunc(static_cast<double>(bounds.x1) - bounds.x0);
    const double height = std::trunc(static_cast<double>(bounds.y1) - bounds.y0);
    if (!(width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide))
        return PictureSize(0, 0);
    return PictureSize(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

PdfProbe& PdfProbe::instance() {
    static PdfProbe probe;
    return probe;
}

PictureSize PdfProbe::probePdfPageSize(std::string path, bool* needsPassword) const {
    if (needsPassword) *needsPassword = false;
    fz_context* context = newQuietPdfContext(FZ_STORE_DEFAULT);
    if (!context) return PictureSize(0, 0);

    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_rect bounds = fz_empty_rect;
    bool opened = false;
    bool locked = false;
    // fz_try is built on setjmp: without fz_var, locals changed inside the block could hold stale
    // values after an error.
    fz_var(document);
    fz_var(page);
    fz_var(opened);
    fz_var(locked);
    fz_try(context) {
        fz_register_document_handlers(context);
        document = fz_open_document(context, path.c_str());
        // Its pages may still load, but every text and picture on them is encrypted.
        locked = fz_needs_password(context, document);
        if (!locked) {
            page = fz_load_page(context, document, 0);
            bounds = fz_bound_page(context, page);
            opened = true;
        }
    }
    fz_always(context) {
        fz_drop_page(context, page);
        fz_drop_document(context, document);
    }
    fz_catch(context) {
        opened = false;
    }
    fz_drop_context(context);
    // A failed open leaves locked false, so the caller can tell a password from other causes of
    // (0, 0).
    if (needsPassword) *needsPassword = locked;
    return opened ? boundsToSize(bounds) : PictureSize(0, 0);
}

}  // namespace VLRender::Media
