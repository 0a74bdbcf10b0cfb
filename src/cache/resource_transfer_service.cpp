/*
 * Downloads files into the cache folder along two separate paths. Board files and converted PDFs
 * pass through start, which lists the asking resource as a waiter and launches one download per
 * file at a time; onTransferComplete checks and renames the file, then reports to the waiters.
 * Pictures use a client of their own, with a set of paths in flight instead of waiters and a size
 * test instead of an MD5 comparison. On both paths a heap-allocated TransferTask travels as the
 * transfer's tag, and the completion handler takes ownership of it.
 */
#include "cache/resource_transfer_service.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_info.h"
#include "core/file_path.h"
#include "core/guid.h"
#include "core/hub/channel_board.h"
#include "core/md5.h"
#include "io/app_notify.h"
#include "io/velorin_file_interface.h"
#include "io/velorin_service.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace VLCache {
namespace {

namespace networking = mardusk::whiteboard::networking;

// The unfinished file lies in the same folder as the final one and differs only by this ending, so
// a rename is enough to publish it.
constexpr const char* kIncompleteSuffix = ".incomplete";

// Nothing is put between port and path, so the path must begin with a slash.
std::string fileServerUrl(const char* path) {
    const VLIO::ServerInfo& server = VLIO::VelorinService::instance().getFileServer();
    return (boost::format("%1%://%2%:%3%%4%") % server.scheme % server.host % server.port % path)
        .str();
}

// Head pictures on their way, by file: two downloads into one ".incomplete" file would empty
// each other's bytes.
class PicturesInFlight {
public:
    bool add(const std::string& tempPath) {
        std::lock_guard<std::mutex> guard(m_lock);
        // Insertion tests and claims the path in one locked step: of two threads asking for the
        // same picture, only one gets true.
        return m_paths.insert(tempPath).second;
    }
    void remove(const std::string& tempPath) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_paths.erase(tempPath);
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_paths;
};

PicturesInFlight& picturesInFlight() {
    static PicturesInFlight pictures;
    return pictures;
}

// Expects a path that ends in the suffix: "a.png.incomplete" has 16 characters, the suffix 11, so
// the first 5, "a.png", remain.
std::string finalPath(const std::string& tempPath) {
    return tempPath.substr(0, tempPath.size() - std::char_traits<char>::length(kIncompleteSuffix));
}

void report(const std::string& resourceId, int status, float percent) {
    VLIO::VelorinFileInterface::reportResourceProgress(resourceId.c_str(), status, 0, percent, 0);
}

}  // namespace

ResourceTransferService* ResourceTransferService::instance() {
    static ResourceTransferService service;
    return &service;
}

ResourceTransferService::ResourceTransferService() {
    // Set in the constructor, before any caller can start a download on this client. Capturing
    // this works because the only instance is a static one.
    m_client.set_completion_handler(
        [this](const networking::xfer_result& result) { onTransferComplete(result); });
}

void ResourceTransferService::downloadResource(const std::string& md5, const std::string& fileName,
                                               const std::string& resourceId) {
    start(fileServerUrl("/FileServer/resource/download"),
          LocalResourceCache::cacheFileName(md5, fileName), md5, resourceId, true);
}

void ResourceTransferService::downloadConvertedPdf(const std::string& md5, const std::string& name,
                                                   const std::string& resourceId) {
    // The false means waiters for a PDF still get status reports, but no notify_transfer_progress
    // calls.
    start(fileServerUrl("/FileServer/resource/getOfficeOfPdf"),
          LocalResourceCache::cacheFileName(md5, name), md5, resourceId, false);
}

void ResourceTransferService::start(const std::string& baseUrl, const std::string& cacheName,
                                    const std::string& md5, const std::string& resourceId,
                                    bool notifyProgress) {
    // The identifier goes into the URL as it is: only an identifier's own text may.
    const VLCore::Guid id(resourceId);
    if (cacheName.empty() || !id.isValid()) return;
    // Outside a meeting there is no file server to ask; the record stays ready and is asked for
    // again once it is.
    if (VLIO::VelorinService::instance().getFileServer().host.empty()) return;
    const auto board = VLCore::getChannelBoard();
    // Without a board the text of a default Guid fills the parameter.
    const std::string fileGroupId = board ? board->getFileGroupId().str() : VLCore::Guid().str();
    const std::string url =
        (boost::format("%1%?sessionId=%2%&resourceId=%3%&fileGroupId=%4%") % baseUrl %
         VLIO::VelorinService::instance().getSessionId().str() % id.str() % fileGroupId)
            .str();
    const std::string cacheDir = VLIO::VelorinService::instance().getConfig("CacheDir");
    const std::string tempPath = VLCore::joinPath(cacheDir, cacheName) + kIncompleteSuffix;
    {
        std::lock_guard<std::mutex> guard(m_downloadsLock);
        std::vector<Waiter>& waiters = m_downloads[tempPath];
        // Must be read before the resource is added below: an empty list is what tells that no
        // download of this file is under way.
        const bool running = !waiters.empty();
        const bool waiting = std::any_of(waiters.begin(), waiters.end(), [&](const Waiter& w) {
            return w.resourceId == resourceId;
        });
        // A resource that asks twice is listed once, so it hears each report once.
        if (!waiting) waiters.push_back({resourceId, notifyProgress});
        // If A and B share content, A finds the list empty and goes on to download; B finds A
        // there, joins the list and returns.
        if (running) return;
    }
    // The path is captured by copy because the callback outlives this call. The waiters are
    // fetched anew each time, so a resource that joined midway hears the next report.
    const auto progress = [this, tempPath](uint64_t total, uint64_t received, bool&) {
        for (const Waiter& waiter : waitersOf(tempPath)) {
            // Without a known total there is no percentage to tell.
            if (total > 0) {
                // Both counts become floats before the division, as whole numbers would give 0
                // until the end: 512 of 2048 bytes reports 25.
                report(waiter.resourceId, kStatusDownloading,
                       static_cast<float>(received) / static_cast<float>(total) * 100.0f);
            }
            if (waiter.notifyProgress) notify_transfer_progress(waiter.resourceId, received, total);
        }
    };
    // Started only after the waiter is listed and the lock released, so even a transfer that ends
    // at once finds someone to report to.
    m_client.download_file_async(url, tempPath, progress, new TransferTask{tempPath, md5});
}

std::vector<ResourceTransferService::Waiter> ResourceTransferService::waitersOf(
    const std::string& tempPath) {
    // Returns a copy, so reports are sent without the lock held. It uses find because the index
    // operator would leave an empty entry behind for a download that has ended.
    std::lock_guard<std::mutex> guard(m_downloadsLock);
    const auto found = m_downloads.find(tempPath);
    return found == m_downloads.end() ? std::vector<Waiter>() : found->second;
}

void ResourceTransferService::onTransferComplete(const networking::xfer_result& result) {
    const std::unique_ptr<TransferTask> task(static_cast<TransferTask*>(result.tag));
    const bool transferred = result.code == 0;
    // The order matters: a failed transfer is not hashed, and a file whose MD5 differs is not
    // renamed, so it never appears under its final name. Case is ignored because hex digits may be
    // written either way.
    const bool cached = transferred &&
                        boost::algorithm::iequals(VLCore::fileMd5(task->tempPath), task->md5) &&
                        std::rename(task->tempPath.c_str(), finalPath(task->tempPath).c_str()) == 0;
    // Taken only once the file is settled: a resource asking meanwhile joins this outcome
    // instead of starting a download that truncates the file under the check.
    std::vector<Waiter> waiters;
    {
        std::lock_guard<std::mutex> guard(m_downloadsLock);
        const auto found = m_downloads.find(task->tempPath);
        if (found != m_downloads.end()) {
            // Moving the list out and erasing the entry ends this download's claim on the file;
            // the next request finds no waiters and starts afresh, also after a failure.
            waiters = std::move(found->second);
            m_downloads.erase(found);
        }
    }
    for (const Waiter& waiter : waiters) {
        // Reported after the lock is released, so a listener that responds by asking for a
        // download can enter start without deadlock.
        report(waiter.resourceId, cached ? kStatusLocal : kStatusFail, 0);
        if (transferred)
            notify_transfer_error(waiter.resourceId, task->tempPath);
        else
            notify_transfer_failed(waiter.resourceId, "404");
    }
}

networking::transfer_client* ResourceTransferService::imageDownloader() {
    static networking::transfer_client client;
    static std::once_flag handlerSet;
    // Done before the client is first handed out, and only once even when several threads ask
    // together.
    std::call_once(handlerSet, [] { client.set_completion_handler(&finishDownload); });
    return &client;
}

void ResourceTransferService::downloadImage(const std::string& /*accountId*/,
                                            const std::string& url) {
    if (url.empty()) return;
    const std::string cacheDir = VLIO::VelorinService::instance().getConfig("CacheDir");
    auto* task = new TransferTask{
        VLCore::joinPath(cacheDir, LocalResourceCache::avatarFileName(url)) + kIncompleteSuffix,
        VLCore::textMd5(url)};
    // On refusal the task never reaches the client, so no completion handler would free it and it
    // is deleted here.
    if (!picturesInFlight().add(task->tempPath)) {
        delete task;
        return;
    }
    imageDownloader()->download_file_async(url, task->tempPath, nullptr, task);
}

void ResourceTransferService::finishDownload(const networking::xfer_result& result) {
    const std::unique_ptr<TransferTask> task(static_cast<TransferTask*>(result.tag));
    if (result.code == 0) {
        struct stat status;
        // No MD5 of the picture itself is known, so a size above zero is the test. Without it an
        // empty reply would be stored as the picture.
        if (::stat(task->tempPath.c_str(), &status) == 0 && status.st_size > 0) {
            std::rename(task->tempPath.c_str(), finalPath(task->tempPath).c_str());
        } else {
            std::remove(task->tempPath.c_str());
        }
    }
    // Released last and on failure too: earlier, a new download could write to the file while it
    // is being renamed; without it, the picture could not be requested again.
    picturesInFlight().remove(task->tempPath);
}

}  // namespace VLCache
