/*
 * Splits and joins paths as plain text, taking both slash kinds as separators and never asking the
 * file system.
 */
#include "core/file_path.h"

#include <algorithm>
#include <cctype>

namespace VLCore {
namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name) {
    // Without a folder the name stays as given, leading separators included.
    if (folder.empty()) return name;
    size_t start = 0;
    while (start < name.size() && isSeparator(name[start])) ++start;
    std::string path = folder;
    // "a/" with "/b" gives "a/b"; "a" with an empty name gives "a/".
    if (!isSeparator(path.back())) path += '/';
    path.append(name, start, std::string::npos);
    return path;
}

std::string lastPathComponent(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string fileExtension(const std::string& path) {
    // Cut first, so that a dot in a folder, as in "a.b/c", is no extension.
    const std::string name = lastPathComponent(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace VLCore
