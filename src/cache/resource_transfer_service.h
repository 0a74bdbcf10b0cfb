#pragma once

#include "networking/transfer_client.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace VLCache {

// Fetches board resources, converted PDFs and head pictures from the file server into the
// cache folder, each on a thread of its own: written to "<name>.incomplete", checked against
// the announced MD5, then renamed. Progress and outcome reach the resource table through the
// file facade.
class ResourceTransferService {
public:
    // What travels with one download and comes back to the completion handler.
    struct TransferTask {
        std::string resourceId;
        std::string tempPath;
        std::string md5;
        std::string url;
    };

    static ResourceTransferService* instance();
    virtual ~ResourceTransferService() = default;
    ResourceTransferService(const ResourceTransferService&) = delete;
    ResourceTransferService& operator=(const ResourceTransferService&) = delete;

    // A request for a download still running is ignored. A record whose MD5 or identifier is
    // not well formed starts nothing, nor does any request while no file server is known.
    void downloadResource(const std::string& md5, const std::string& fileName,
                          const std::string& resourceId);
    void downloadConvertedPdf(const std::string& md5, const std::string& name,
                              const std::string& resourceId);

    static mardusk::whiteboard::networking::transfer_client* imageDownloader();
    // Stored under LocalResourceCache::avatarFileName; an empty URL fetches nothing, nor does a
    // request for a picture still on its way.
    static void downloadImage(const std::string& accountId, const std::string& url);

    void onTransferComplete(const mardusk::whiteboard::networking::xfer_result& result);
    static void finishDownload(const mardusk::whiteboard::networking::xfer_result& result);

private:
    ResourceTransferService();

    // Registers the URL and starts the download; false when it is already running.
    void start(const std::string& baseUrl, const std::string& cacheName, const std::string& md5,
               const std::string& resourceId, bool notifyProgress);

    mardusk::whiteboard::networking::transfer_client m_client;
    std::list<std::string> m_tasks;
    std::mutex m_tasksLock;
};

}  // namespace VLCache
