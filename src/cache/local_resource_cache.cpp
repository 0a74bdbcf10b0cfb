/*
 * Turns a resource record into the path of its file. getLocalPath takes the MD5 and name from the
 * conversion result or from the record itself, cacheFileName checks and joins them, and isCached
 * looks for the resulting path on disk. The folder is shared state behind m_lock and stays empty
 * until init or setCacheDir fills it.
 */
#include "cache/local_resource_cache.h"

#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "core/file_path.h"
#include "io/velorin_service.h"

#include <sys/stat.h>

#include <cctype>

namespace VLCache {
namespace {

constexpr size_t kMd5HexDigits = 32;
// Extensions are short words ("docx", "jpeg"); anything longer or stranger came from a hostile
// or broken record and is not made part of a file name.
constexpr size_t kMaxExtensionLength = 10;

}  // namespace

bool LocalResourceCache::isMd5Text(const std::string& text) {
    if (text.size() != kMd5HexDigits) return false;
    for (const unsigned char c : text) {
        // Both letter cases pass and are kept, so one digest in two spellings gives two file
        // names.
        if (!std::isxdigit(c)) return false;
    }
    return true;
}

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

std::string LocalResourceCache::safeExtension(const std::string& name) {
    const std::string last = VLCore::lastPathComponent(name);
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos) return std::string();
    // "slides.tar.GZ" gives ".GZ" with its case kept; "slides." and "a.p-f" give "".
    const std::string extension = last.substr(dot + 1);
    if (extension.empty() || extension.size() > kMaxExtensionLength) return std::string();
    for (const unsigned char c : extension) {
        // isalnum depends on the locale and may accept bytes from 0x80 up, so those are refused
        // separately.
        if (!std::isalnum(c) || c >= 0x80) return std::string();
    }
    return "." + extension;
}

std::string LocalResourceCache::cacheFileName(const std::string& md5, const std::string& name) {
    // Only a bad MD5 voids the name; with a refused extension the file is named by the bare 32
    // digits.
    return isMd5Text(md5) ? md5 + safeExtension(name) : std::string();
}

std::string LocalResourceCache::getLocalPath(const std::shared_ptr<ResourceInfo>& resource) const {
    if (!resource) return std::string();
    std::string fileName;
    // Tested before the direct path, so an office document resolves to its converted file even
    // when it is also a direct path.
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
