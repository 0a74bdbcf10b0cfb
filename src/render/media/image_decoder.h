#pragma once

#include "render/media/frame.h"

#include <memory>
#include <string>
#include <utility>

namespace VLRender::Media {

class GLRGBAFrame;

// Decoded pictures are luminance (JPEG grey), RGB or RGBA frames. Every failure, including a
// picture whose stored size is not acceptable (isAcceptablePictureSize), gives an empty pointer;
// that is known from the header, before the pixels are decoded. A picture larger than maxWidth x
// maxHeight is decoded smaller, its proportions kept: a JPEG at 1/2, 1/4 or 1/8, a PNG every n-th
// pixel of every n-th row, never held whole (an interlaced PNG, whose rows come in passes, is read
// whole first, and refused when larger than kMaxShownPictureSide on a side).
std::shared_ptr<GLRGBAFrame> decodeJpegFile(const std::string& path, int maxWidth, int maxHeight);
inline std::shared_ptr<GLRGBAFrame> decodeJpegFile(const std::string& path,
                                                   int maxSide = Frame::kMaxSide) {
    return decodeJpegFile(path, maxSide, maxSide);
}
// Grey PNGs arrive as RGB (RGBA with alpha), palettes as RGB (RGBA with transparency), 16-bit
// samples scaled to 8 bits.
std::shared_ptr<GLRGBAFrame> decodePngFile(const std::string& path, int maxWidth, int maxHeight);
inline std::shared_ptr<GLRGBAFrame> decodePngFile(const std::string& path,
                                                  int maxSide = Frame::kMaxSide) {
    return decodePngFile(path, maxSide, maxSide);
}

}  // namespace VLRender::Media

// Picks the decoder by the file's extension and tries the other one when it fails, so a picture
// whose extension lies still loads. Other extensions give an empty pointer.
std::shared_ptr<VLRender::Media::GLRGBAFrame> loadImageFrame(std::string path, int maxWidth,
                                                             int maxHeight);
inline std::shared_ptr<VLRender::Media::GLRGBAFrame> loadImageFrame(
    std::string path, int maxSide = VLRender::Media::Frame::kMaxSide) {
    return loadImageFrame(std::move(path), maxSide, maxSide);
}
