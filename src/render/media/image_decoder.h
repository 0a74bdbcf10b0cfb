#pragma once

#include <memory>
#include <string>

namespace VLRender::Media {

class GLRGBAFrame;

// Decoded pictures are luminance (JPEG grey), RGB or RGBA frames. Every failure, including a
// picture larger than Frame::kMaxSide on a side, gives an empty pointer.
std::shared_ptr<GLRGBAFrame> decodeJpegFile(const std::string& path);
// Grey PNGs arrive as RGB (RGBA with alpha), palettes as RGB (RGBA with transparency), 16-bit
// samples scaled to 8 bits.
std::shared_ptr<GLRGBAFrame> decodePngFile(const std::string& path);

}  // namespace VLRender::Media

// Picks the decoder by the file's extension and tries the other one when it fails, so a picture
// whose extension lies still loads. Other extensions give an empty pointer.
std::shared_ptr<VLRender::Media::GLRGBAFrame> loadImageFrame(std::string path);
