#pragma once

#include "core/guid.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace VLCore {
class JsonData;
}

namespace VLCache {

class ResourceConvertInfo;
class ResourceInfo;

// The process-wide table of the board's file resources by identifier. Records are modified and
// their listeners told only after the table lock is released.
class ResourceService {
public:
    static ResourceService& instance();
    virtual ~ResourceService() = default;
    ResourceService(const ResourceService&) = delete;
    ResourceService& operator=(const ResourceService&) = delete;

    // Keeps the record already filed under the same identifier.
    void addResource(const std::shared_ptr<ResourceInfo>& resource);
    std::shared_ptr<ResourceInfo> findResource(const VLCore::Guid& id);
    // "" for an identifier not in the table.
    std::string getLocalPath(const VLCore::Guid& id);
    // Reads a "resourceInfo" object into a new record that replaces the one filed under its
    // identifier; status 2 when the cache already holds the file. Raises the reader's errors.
    VLCore::Guid obtainResource(const VLCore::JsonData& resourceInfo);
    // Only for a record ready on the file server (status 4): hands its converted PDF, or else
    // the file itself, to the transfers through the service bridge.
    void requestDownload(const std::shared_ptr<ResourceInfo>& resource);
    // Asks the file server to copy a cloud resource into the board's file group: one blocking
    // form POST on the caller's thread, sent with the login session's identifier. The reply's
    // "state" (false when the request failed).
    bool copyGroupResource(const VLCore::Guid& resourceId, const VLCore::Guid& fileGroupId);
    // The server's message about a resource's upload or conversion; raises the library's errors
    // for malformed text. A message about a resource no widget has named yet is kept until one
    // does: a file the server already held is filed at once, and its message may overtake the
    // widget that names it.
    void onResourceConverted(const std::string& message);
    void updateProgress(const std::string& resourceId, int status, int value1, float percent,
                        int value2);
    bool isCached(const VLCore::Guid& id);
    VLCore::Guid registerLocalFile(std::string localPath);
    bool removeResource(const VLCore::Guid& id);
    bool clear();

    // Messages kept for resources not named yet: the server may tell of resources no widget here
    // will ever name, so the oldest go first.
    static constexpr size_t kMaxEarlyNotices = 256;

private:
    // What the server's message says: a status, or the converted PDF.
    struct ConversionNotice {
        std::string statusText;
        std::shared_ptr<ResourceConvertInfo> converted;
    };

    ResourceService() = default;

    static void apply(ResourceInfo& resource, const ConversionNotice& notice);
    void keepEarlyNoticeLocked(const VLCore::Guid& resourceId, ConversionNotice notice);
    std::optional<ConversionNotice> takeEarlyNoticeLocked(const VLCore::Guid& resourceId);

    std::map<VLCore::Guid, std::shared_ptr<ResourceInfo>> m_resources;
    std::map<VLCore::Guid, ConversionNotice> m_earlyNotices;
    std::deque<VLCore::Guid> m_earlyOrder;
    std::mutex m_lock;
};

}  // namespace VLCache
