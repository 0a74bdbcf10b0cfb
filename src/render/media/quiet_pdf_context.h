#pragma once

#include <cstddef>

struct fz_context;

namespace VLRender::Media {

// A new MuPDF context that prints nothing: messages about damaged documents from other
// participants are not ours to print. Null when MuPDF cannot make one.
fz_context* newQuietPdfContext(size_t storeLimit);

}  // namespace VLRender::Media
