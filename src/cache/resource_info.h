#pragma once

#include "core/guid.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VLCore {
class JsonData;
}

namespace VLCache {

class ResourceConvertInfo;
class ResourceListener;

enum ResourceType : int {
    kResourceUnknown = 0,
    kResourceImage = 1,
    kResourcePdf = 3,
    kResourceWord = 4,
    kResourcePowerPoint = 5,
    kResourceExcel = 6,
};

enum ResourceStatus : int {
    kStatusDownloading = 0,
    kStatusUploadProgress = 1,
    kStatusLocal = 2,
    kStatusSuccess = 4,
    kStatusFail = 5,
    kStatusUploading = 7,
    kStatusAwaitingConversion = 8,
};

// One file resource of the board (image, PDF or office document): where it is, what it is and
// how far its transfer or conversion has come. Listeners hear of every status it is given.
class ResourceInfo {
public:
    ResourceInfo() = default;
    // The type follows the extension of the local path; the status is 8 for office documents,
    // else 2 for a file at hand (directPath) and 4 for one on the file server.
    ResourceInfo(const std::string& idText, const std::string& name, const std::string& localPath,
                 const std::string& md5sum, bool directPath);
    virtual ~ResourceInfo() = default;
    ResourceInfo(const ResourceInfo&) = delete;
    ResourceInfo& operator=(const ResourceInfo&) = delete;

    // The "resourceInfo" object of a widget. Raises type error 302 for a missing or non-string
    // member; unknown status and type texts are ignored.
    bool fromJson(const VLCore::JsonData& data);
    // Stores the object under "resourceInfo" in the target.
    bool toJson(VLCore::JsonData& target) const;

    const VLCore::Guid& getResourceId() const { return m_resourceId; }
    std::string getName() const { return m_name; }
    std::string getLocalPath() const { return m_localPath; }
    std::string getMd5sum() const { return m_md5sum; }
    int getType() const { return m_type; }
    int getStatus() const { return m_status.load(); }
    // The whole path for a file at hand; else the path's last component.
    std::string getFileName() const;
    // From the last '/' on, the slash included.
    std::string getPathTail() const;
    // After the last '.', lower case; empty without one.
    std::string getExtension() const;
    std::string getTypeName() const;
    bool isDirectPath() const { return m_directPath; }
    bool isOfficeDocument() const;
    bool isReady() const { return getStatus() == kStatusSuccess; }
    bool isUploaded() const { return m_uploaded; }
    // The session thread may set it while media sources read it.
    std::shared_ptr<ResourceConvertInfo> getConvertInfo() const;
    int getConvertedWidth() const;
    int getConvertedHeight() const;

    // Gives the record a new identifier: a local file about to be uploaded.
    bool setLocalPath(std::string path);
    void setName(std::string name) { m_name = std::move(name); }
    bool setTypeFromName(const std::string& text);
    void setStatus(int status) { m_status.store(status); }
    void setStatusText(const std::string& text);
    void setConvertInfo(std::shared_ptr<ResourceConvertInfo> info);
    void setUploaded(bool uploaded);

    void addListener(const std::shared_ptr<ResourceListener>& listener);
    // Stores the status and tells every listener still alive, in the order they were added.
    void notifyStatus(int status, int value1, float percent, int value2);

    static int typeFromExtension(const std::string& extension);
    static std::string typeName(int type);

private:
    bool applyStatusText(const std::string& text);

    bool m_directPath = false;
    std::mutex m_lock;
    VLCore::Guid m_resourceId;
    std::string m_name;
    std::string m_localPath;
    std::string m_md5sum;
    std::atomic<int> m_status{kStatusUploading};
    std::vector<std::weak_ptr<ResourceListener>> m_listeners;
    std::shared_ptr<ResourceConvertInfo> m_convertInfo;
    bool m_uploaded = false;
    int m_type = kResourceUnknown;
};

}  // namespace VLCache
