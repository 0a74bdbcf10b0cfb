#pragma once

#include <string>

namespace VLCore {

// Joins a folder and a name with exactly one separator between them.
std::string joinPath(const std::string& folder, const std::string& name);

// The last component of a path written with '/' or '\\' separators.
std::string lastPathComponent(const std::string& path);

// The characters after the last '.' of the last component, lower case; empty without one.
std::string fileExtension(const std::string& path);

}  // namespace VLCore
