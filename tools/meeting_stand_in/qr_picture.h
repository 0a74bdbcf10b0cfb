#pragma once

#include <string>

namespace velorin_tools {

// The path the stand-in serves QR pictures on: "?text=" names what the code holds.
constexpr const char* kQrPicturePath = "/qrcode.png";

// A QR code of the text as a PNG picture a phone's camera reads from a screen: black modules on
// white, with the quiet zone around them that readers need. Empty when the text does not fit a
// QR code.
std::string qr_picture_png(const std::string& text);

}  // namespace velorin_tools
