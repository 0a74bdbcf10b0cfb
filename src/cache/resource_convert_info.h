#pragma once

#include <string>

namespace VLCore {
class JsonData;
}

namespace VLCache {

// The PDF the file server converted an office document to; filled once, then only read.
class ResourceConvertInfo {
public:
    virtual ~ResourceConvertInfo() = default;

    // Reads "type", "name", "md5", "width", "height", "resourceStatus" in that order; a missing
    // or mistyped member raises the library's type error after the ones before it were stored.
    bool fromJson(const VLCore::JsonData& data);

    const std::string& getName() const { return name; }
    const std::string& getType() const { return type; }
    const std::string& getMd5() const { return md5; }

    std::string name;
    std::string type;
    std::string md5;
    std::string resourceStatus;
    int width = 0;
    int height = 0;
};

}  // namespace VLCache
