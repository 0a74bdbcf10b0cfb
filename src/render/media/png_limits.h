#pragma once

#include <png.h>

namespace VLRender::Media {

// What a PNG may make its reader hold besides its pixels: the sides are bounded, and the
// ancillary chunks the board has no use for (text above all, which libpng would otherwise read
// whole, inflated too) are skipped as the file is read, never held; any other chunk is bounded.
void limitPngReading(png_structp png);

}  // namespace VLRender::Media
