#pragma once

#include "render/media/image_size_probe.h"

#include <string>

namespace VLRender::Media {

// The size of a document's first page in points, cut toward zero; (0, 0) when it cannot be
// opened, or when it needs a password (no participant could see it; needsPassword, when given,
// tells so). Each probe has a MuPDF context of its own, so probes may run on any thread. Document
// JavaScript is never enabled.
class PdfProbe {
public:
    static PdfProbe& instance();

    PictureSize probePdfPageSize(std::string path, bool* needsPassword = nullptr) const;

private:
    PdfProbe() = default;
};

}  // namespace VLRender::Media
