#pragma once

#include <string>
#include <utility>

namespace VLRender::Media {

// A picture's (width, height) in pixels; (0, 0) when it cannot be told.
using PictureSize = std::pair<int, int>;

// Sides beyond this are refused before anything is allocated for them.
constexpr int kMaxPictureSide = 16384;
// Pictures of more pixels are refused from their header, before anything is decoded: a small
// file may declare a huge picture. A 48-megapixel camera photo (8000 x 6000) still fits.
constexpr long long kMaxPicturePixels = 50LL * 1000 * 1000;
// The board draws nothing larger on a side (document pages are drawn at most this large): a
// larger picture is decoded smaller, its proportions kept.
constexpr int kMaxShownPictureSide = 4096;

// Larger picture files are not read: no picture the board shows needs more, and the rest of such
// a file (text chunks, trailing data) would only cost its reader.
constexpr long long kMaxPictureFileBytes = 100LL << 20;

// Both sides in 1..kMaxPictureSide and at most kMaxPicturePixels.
bool isAcceptablePictureSize(long long width, long long height);

// A regular file of at most kMaxPictureFileBytes: asked before a picture file is read.
bool isAcceptablePictureFile(const std::string& path);

bool isJpegExtension(std::string ext);
bool isPngExtension(const std::string& ext);

// Sizes from the file headers, (0, 0) for a size that is not acceptable. A file whose extension
// lies still gets its size: the decoder of the other format is tried when the first one fails. Any
// other extension gives (0, 0).
PictureSize probeImageSize(std::string path);
PictureSize readJpegSize(const std::string& path);
PictureSize readPngSize(const std::string& path);

}  // namespace VLRender::Media
