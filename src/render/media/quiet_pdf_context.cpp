/*
 * Makes a MuPDF context whose error and warning callbacks discard their messages; storeLimit caps
 * its resource store, and the caller must drop the context.
 */
#include "render/media/quiet_pdf_context.h"

#include <mupdf/fitz.h>

namespace VLRender::Media {
namespace {

void ignoreMessage(void*, const char*) {}

}  // namespace

fz_context* newQuietPdfContext(size_t storeLimit) {
    fz_context* context = fz_new_context(nullptr, nullptr, storeLimit);
    if (!context) return nullptr;
    fz_set_error_callback(context, ignoreMessage, nullptr);
    fz_set_warning_callback(context, ignoreMessage, nullptr);
    return context;
}

}  // namespace VLRender::Media
