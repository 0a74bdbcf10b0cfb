/*
 * Files shared resource records by identifier and routes news to them. A widget's description
 * arrives through obtainResource and the server's word on upload or conversion through
 * onResourceConverted, in either order: a message ahead of its record waits among the early
 * notices until the record is filed. One mutex covers the table, the notices and their order
 * queue, and the methods ending in Locked need the caller to hold it. Ready records go out to the
 * service bridge, and updateProgress relays transfer reports to a record's listeners.
 */
#include "cache/resource_service.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "core/hub/data_hub.h"
#include "core/hub/service_bridge.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "io/velorin_service.h"
#include "networking/http_request.h"

#include <algorithm>

namespace VLCache {

ResourceService& ResourceService::instance() {
    static ResourceService service;
    return service;
}

void ResourceService::addResource(const std::shared_ptr<ResourceInfo>& resource) {
    if (!resource) return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_resources.emplace(resource->getResourceId(), resource);
}

// The shared pointer keeps the record usable after the lock is released, even if it is removed or
// replaced meanwhile.
std::shared_ptr<ResourceInfo> ResourceService::findResource(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_resources.find(id);
    return found == m_resources.end() ? nullptr : found->second;
}

std::string ResourceService::getLocalPath(const VLCore::Guid& id) {
    const auto resource = findResource(id);
    return resource ? LocalResourceCache::instance()->getLocalPath(resource) : std::string();
}

VLCore::Guid ResourceService::obtainResource(const VLCore::JsonData& resourceInfo) {
    auto resource = std::make_shared<ResourceInfo>();
    // Read before the lock is taken, so a throwing read leaves the table untouched.
    if (!resource->fromJson(resourceInfo)) return VLCore::Guid();
    std::optional<ConversionNotice> early;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Assignment replaces an older record, unlike the emplace in addResource. Holders of the
        // old one keep it alive, but later messages go to the new one.
        m_resources[resource->getResourceId()] = resource;
        // Taken under the same lock as the filing. With a gap between them, a newer message could
        // reach the record first and then be overwritten by the older kept notice.
        early = takeEarlyNoticeLocked(resource->getResourceId());
    }
    if (early) apply(*resource, *early);
    // Checked last, so a file already in the cache ends at status 2 whatever the early notice set.
    if (LocalResourceCache::instance()->isCached(resource)) resource->setStatus(kStatusLocal);
    return resource->getResourceId();
}

void ResourceService::requestDownload(const std::shared_ptr<ResourceInfo>& resource) {
    // An office document at 8 is turned away until its conversion raises it to 4, and a cached
    // file at 2 is not fetched again.
    if (!resource || !resource->isReady()) return;
    const auto dataHub = VLIO::VelorinService::instance().getDataHub();
    if (!dataHub) return;
    VLCore::ServiceBridge* bridge = dataHub->getServiceBridge();
    const std::string id = resource->getResourceId().str();
    // The PDF has a name and MD5 of its own, so these come from the conversion, while the
    // identifier stays that of the document.
    if (const auto converted = resource->getConvertInfo())
        bridge->downloadOfficePdf(id, converted->getName(), converted->getMd5(),
                                  converted->getType());
    else
        bridge->downloadResource(id, resource->getFileName(), resource->getMd5sum());
}

bool ResourceService::copyGroupResource(const VLCore::Guid& resourceId,
                                        const VLCore::Guid& fileGroupId) {
    auto& engine = VLIO::VelorinService::instance();
    const VLIO::ServerInfo& server = engine.getFileServer();
    velorin::mission::http_request request(1);
    request.set_url({server.scheme, server.host, server.port, "/FileServer/group/copy"});
    request.add_param("resourceId", resourceId.str());
    request.add_param("sessionId", engine.getSessionId().str());
    request.add_param("fileGroupId", fileGroupId.str());
    const velorin::mission::http_reply& reply = request.send();
    return reply.ok && reply.state;
}

void ResourceService::onResourceConverted(const std::string& message) {
    const VLCore::JsonData data(VLCore::parseJson(message));
    const VLCore::Guid resourceId(data.getString("resourceId"));
    ConversionNotice notice;
    notice.statusText = data.getString("resourceStatus");
    const nlohmann::json& pdf = data.getValue("pdf");
    if (!pdf.is_null()) {
        // Read whole before anything is filed: a malformed conversion changes nothing.
        auto info = std::make_shared<ResourceConvertInfo>();
        if (!info->fromJson(VLCore::JsonData(pdf))) return;
        notice.converted = std::move(info);
    }
    std::shared_ptr<ResourceInfo> resource;
    {
        // Looked up and, when no widget has named the resource yet, kept under one lock: a
        // widget read meanwhile on another thread finds the notice.
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_resources.find(resourceId);
        if (found == m_resources.end()) {
            keepEarlyNoticeLocked(resourceId, std::move(notice));
            return;
        }
        // The copied pointer lets the record be changed after the lock is released. Listeners told
        // by apply may then call this service without waiting on a mutex their own thread holds.
        resource = found->second;
    }
    apply(*resource, notice);
}

// A PDF outranks the status text: a message carrying both sets status 4 through setConvertInfo,
// and its text is not used.
void ResourceService::apply(ResourceInfo& resource, const ConversionNotice& notice) {
    if (notice.converted)
        resource.setConvertInfo(notice.converted);
    else
        resource.setStatusText(notice.statusText);
}

void ResourceService::keepEarlyNoticeLocked(const VLCore::Guid& resourceId,
                                            ConversionNotice notice) {
    // An invalid identifier is dropped here and takes none of the 256 places.
    if (!resourceId.isValid()) return;
    const auto kept = m_earlyNotices.find(resourceId);
    if (kept != m_earlyNotices.end()) {
        // A later notice says more than an earlier one.
        kept->second = std::move(notice);
        return;
    }
    // The map and the queue hold the same identifiers and must change together. With 256 kept, the
    // next new identifier pushes out the one at the front; a replaced notice keeps its old place
    // in the queue.
    if (m_earlyOrder.size() >= kMaxEarlyNotices) {
        m_earlyNotices.erase(m_earlyOrder.front());
        m_earlyOrder.pop_front();
    }
    m_earlyNotices.emplace(resourceId, std::move(notice));
    m_earlyOrder.push_back(resourceId);
}

std::optional<ResourceService::ConversionNotice> ResourceService::takeEarlyNoticeLocked(
    const VLCore::Guid& resourceId) {
    const auto kept = m_earlyNotices.find(resourceId);
    if (kept == m_earlyNotices.end()) return std::nullopt;
    ConversionNotice notice = std::move(kept->second);
    m_earlyNotices.erase(kept);
    // The search must succeed, because erasing the end iterator is undefined; it does as long as
    // each kept notice has its queue entry.
    m_earlyOrder.erase(std::find(m_earlyOrder.begin(), m_earlyOrder.end(), resourceId));
    return notice;
}

void ResourceService::updateProgress(const std::string& resourceId, int status, int value1,
                                     float percent, int value2) {
    // A report for an identifier not in the table is dropped.
    if (const auto resource = findResource(VLCore::Guid(resourceId)))
        resource->notifyStatus(status, value1, percent, value2);
}

bool ResourceService::isCached(const VLCore::Guid& id) {
    const auto resource = findResource(id);
    return resource && LocalResourceCache::instance()->isCached(resource);
}

VLCore::Guid ResourceService::registerLocalFile(std::string localPath) {
    auto resource = std::make_shared<ResourceInfo>();
    // Must precede addResource: this call creates the identifier the record is filed under. The
    // status stays at its default, 7.
    resource->setLocalPath(std::move(localPath));
    addResource(resource);
    return resource->getResourceId();
}

bool ResourceService::removeResource(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Removing an unknown identifier does nothing and still returns true; a record in use
    // elsewhere lives on until its last holder lets go.
    m_resources.erase(id);
    return true;
}

bool ResourceService::clear() {
    // All three containers are emptied under one lock, so no thread sees a queue entry without its
    // notice.
    std::lock_guard<std::mutex> guard(m_lock);
    m_resources.clear();
    m_earlyNotices.clear();
    m_earlyOrder.clear();
    return true;
}

}  // namespace VLCache
