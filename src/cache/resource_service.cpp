#include "cache/resource_service.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "io/velorin_service.h"
#include "networking/http_request.h"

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
    if (!resource->fromJson(resourceInfo)) return VLCore::Guid();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_resources[resource->getResourceId()] = resource;
    }
    if (LocalResourceCache::instance()->isCached(resource)) resource->setStatus(kStatusLocal);
    return resource->getResourceId();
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
    const std::string resourceId = data.getString("resourceId");
    const std::string statusText = data.getString("resourceStatus");
    const auto resource = findResource(VLCore::Guid(resourceId));
    if (!resource) return;
    const nlohmann::json& pdf = data.getValue("pdf");
    if (pdf.is_null()) {
        resource->setStatusText(statusText);
        return;
    }
    auto info = std::make_shared<ResourceConvertInfo>();
    if (info->fromJson(VLCore::JsonData(pdf))) resource->setConvertInfo(std::move(info));
}

void ResourceService::updateProgress(const std::string& resourceId, int status, int value1,
                                     float percent, int value2) {
    if (const auto resource = findResource(VLCore::Guid(resourceId)))
        resource->notifyStatus(status, value1, percent, value2);
}

bool ResourceService::isCached(const VLCore::Guid& id) {
    const auto resource = findResource(id);
    return resource && LocalResourceCache::instance()->isCached(resource);
}

VLCore::Guid ResourceService::registerLocalFile(std::string localPath) {
    auto resource = std::make_shared<ResourceInfo>();
    resource->setLocalPath(std::move(localPath));
    addResource(resource);
    return resource->getResourceId();
}

bool ResourceService::removeResource(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_resources.erase(id);
    return true;
}

bool ResourceService::clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_resources.clear();
    return true;
}

}  // namespace VLCache
