#pragma once

#include "networking/transfer_client.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VLCache {

// Fetches board resources, converted PDFs and head pictures from the file server into the
// cache folder, each on a thread of its own: written to "<name>.incomplete", checked against
// the announced MD5, then renamed. Progress and outcome reach the resource table through the
// file facade.
class ResourceTransferService {
public:
    // What travels with one download and comes back to the completion handler.
    struct TransferTask {
        std::string tempPath;
        std::string md5;
    };

    static ResourceTransferService* instance();
    virtual ~ResourceTransferService() = default;
    ResourceTransferService(const ResourceTransferService&) = delete;
    ResourceTransferService& operator=(const ResourceTransferService&) = delete;

    // Resources with the same content share one cache file and so one download: a request for
    // a file already on its way waits for that download and ends as it ends. A record whose MD5
    // or identifier is not well formed starts nothing, nor does any request while no file
    // server is known.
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

    // A resource waiting on a download, told its progress and its outcome.
    struct Waiter {
        std::string resourceId;
        bool notifyProgress;
    };

    // Adds the resource to the waiters of its cache file and starts the download unless it is
    // already running.
    void start(const std::string& baseUrl, const std::string& cacheName, const std::string& md5,
               const std::string& resourceId, bool notifyProgress);
    std::vector<Waiter> waitersOf(const std::string& tempPath);

    mardusk::whiteboard::networking::transfer_client m_client;
    // By the ".incomplete" file each download writes: two downloads into one file would
    // truncate each other, and the second would find the file renamed away.
    std::map<std::string, std::vector<Waiter>> m_downloads;
    std::mutex m_downloadsLock;
};

}  // namespace VLCache
