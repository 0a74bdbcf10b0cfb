/*
 * Takes the lower-cased extension off a path and tells JPEG and PNG spellings apart; the two tests
 * compare exactly, so they count on an extension that is already lower-case.
 */
#include "render/media/image_file_type.h"

#include <algorithm>
#include <cctype>

std::string fileExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string ext = path.substr(dot + 1);
    // The parameter is unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

namespace VLRender::Media {

bool isJpegExtension(std::string ext) {
    return ext == "jpeg" || ext == "jpg";
}

bool isPngExtension(const std::string& ext) {
    return ext == "png";
}

}  // namespace VLRender::Media
