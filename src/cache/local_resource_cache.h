#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace VLCache {

class ResourceInfo;

// Knows the engine's cache folder and where a resource's file lies in it. Names come from other
// participants and servers, so a file name is made only of a 32-hex-digit MD5 and the extension
// of a name's last component: nothing received can point outside the folder.
class LocalResourceCache {
public:
    static LocalResourceCache* instance();

    // The folder from the root service's "CacheDir"; false when that is empty.
    bool init();
    void setCacheDir(std::string folder);
    std::string getCacheDir() const;

    // Where the file lies or will lie; "" for an office document not yet converted and for a
    // record whose MD5 is not 32 hex digits. A file at hand (direct path) answers its own path.
    std::string getLocalPath(const std::shared_ptr<ResourceInfo>& resource) const;
    bool isCached(const std::shared_ptr<ResourceInfo>& resource) const;

    // The name under which a download with this MD5 and file name is stored ("" when the MD5 is
    // not 32 hex digits).
    static std::string cacheFileName(const std::string& md5, const std::string& name);
    // The last dot of the name's last component and the 1-10 letters or digits after it; "" for
    // a name without one or with anything else there.
    static std::string safeExtension(const std::string& name);
    static bool isMd5Text(const std::string& text);

private:
    LocalResourceCache() = default;

    mutable std::mutex m_lock;
    std::string m_cacheDir;
};

}  // namespace VLCache
