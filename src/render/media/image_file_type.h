#pragma once

#include <string>

// The characters after the last "." of the path, lower-cased; empty without a "." or when the
// path ends in one.
std::string fileExtension(const std::string& path);

namespace VLRender::Media {

bool isJpegExtension(std::string ext);
bool isPngExtension(const std::string& ext);

}  // namespace VLRender::Media
