#pragma once

#include <string>
#include <utility>

namespace VLRender::Media {

// A picture's (width, height) in pixels; (0, 0) when it cannot be told.
using PictureSize = std::pair<int, int>;

// Sides beyond this are refused before anything is allocated for them.
constexpr int kMaxPictureSide = 16384;

bool isJpegExtension(std::string ext);
bool isPngExtension(const std::string& ext);

// Sizes from the file headers. A file whose extension lies still gets its size: the decoder of
// the other format is tried when the first one fails. Any other extension gives (0, 0).
PictureSize probeImageSize(std::string path);
PictureSize readJpegSize(const std::string& path);
PictureSize readPngSize(const std::string& path);

}  // namespace VLRender::Media
