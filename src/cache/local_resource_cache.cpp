#include "cache/local_resource_cache.h"

#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "core/file_path.h"
#include "core/md5.h"
#include "io/velorin_service.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace VLCache {
namespace {

constexpr size_t kMd5HexDigits = 32;

bool isMd5Text(const std::string& text) {
    if (text.size() != kMd5HexDigits) return false;
    for (const unsigned char c : text) {
        if (!std::isxdigit(c)) return false;
    }
    return true;
}

// From the last dot of the name's last component on, the dot included.
std::string extensionOf(const std::string& name) {
    const std::string last = VLCore::lastPathComponent(name);
    const size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot);
}

// Longer or unusual extensions are more likely a query or a name than a picture type.
constexpr size_t kMaxAvatarExtension = 10;
const char* const kDefaultAvatarExtension = ".jpg";

}  // namespace

LocalResourceCache* LocalResourceCache::instance() {
    static LocalResourceCache cache;
    return &cache;
}

bool LocalResourceCache::init() {
    const std::string folder = VLIO::VelorinService::instance().getConfig("CacheDir");
    setCacheDir(folder);
    return !folder.empty();
}

void LocalResourceCache::setCacheDir(std::string folder) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_cacheDir = std::move(folder);
}

std::string LocalResourceCache::getCacheDir() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cacheDir;
}

std::string LocalResourceCache::cacheFileName(const std::string& md5, const std::string& name) {
    return isMd5Text(md5) ? md5 + extensionOf(name) : std::string();
}

std::string LocalResourceCache::avatarFileName(const std::string& pictureAddress) {
    std::string extension = extensionOf(pictureAddress);
    const bool plain = extension.size() >= 2 && extension.size() <= kMaxAvatarExtension + 1 &&
                       std::all_of(extension.begin() + 1, extension.end(),
                                   [](unsigned char c) { return std::isalnum(c) != 0; });
    if (!plain) extension = kDefaultAvatarExtension;
    return VLCore::textMd5(pictureAddress) + extension;
}

std::string LocalResourceCache::getLocalPath(const std::shared_ptr<ResourceInfo>& resource) const {
    if (!resource) return std::string();
    std::string fileName;
    if (resource->isOfficeDocument()) {
        const auto converted = resource->getConvertInfo();
        if (!converted) return std::string();
        fileName = cacheFileName(converted->md5, converted->name);
    } else if (resource->isDirectPath()) {
        // Chosen on this machine by the user; never set from received JSON.
        return resource->getFileName();
    } else {
        fileName = cacheFileName(resource->getMd5sum(), resource->getFileName());
    }
    if (fileName.empty()) return std::string();
    return VLCore::joinPath(getCacheDir(), fileName);
}

bool LocalResourceCache::isCached(const std::shared_ptr<ResourceInfo>& resource) const {
    const std::string path = getLocalPath(resource);
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

}  // namespace VLCache
