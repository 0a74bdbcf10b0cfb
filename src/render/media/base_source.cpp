/*
 * Follows one resource from its record to an opened file and keeps the progress in an atomic
 * state. bindResource() comes first; load() then opens a cached file through the subclass's
 * open(). When the file is not cached, both go through awaitFile(), and onResourceStatus() moves
 * the state as reports arrive. A report does not open the file here, so load() is needed again
 * once the state is kPresent.
 */
#include "render/media/base_source.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"

namespace VLRender::Media {

BaseSource::~BaseSource() = default;

bool BaseSource::bindResource(const VLCore::Guid& resourceId) {
    auto resource = VLCache::ResourceService::instance().findResource(resourceId);
    if (!resource) return false;
    // A different record does not have this source as listener yet; binding the same one again
    // keeps the flag and avoids a second registration.
    if (resource != m_resource) m_listening = false;
    m_resource = std::move(resource);
    if (VLCache::LocalResourceCache::instance()->isCached(m_resource)) {
        setState(kPresent);
        return true;
    }
    setState(kWaiting);
    awaitFile();
    // Checked after the state was set to waiting, so a failure that came before this source
    // listened still shows.
    if (!m_resource->isReady() && m_resource->getStatus() == VLCache::kStatusFail)
        setState(kFailed);
    return true;
}

bool BaseSource::load() {
    if (!m_resource) return false;
    if (VLCache::LocalResourceCache::instance()->isCached(m_resource)) {
        const bool opened = open(getLocalPath());
        setState(opened ? kReady : kFailed);
        return opened;
    }
    setState(kWaiting);
    awaitFile();
    return true;
}

void BaseSource::awaitFile() {
    if (!m_listening) {
        // Registered before the download is requested, so its reports reach this source.
        // shared_from_this() needs an owning shared_ptr and cannot work in a constructor.
        m_resource->addListener(shared_from_this());
        m_listening = true;
    }
    if (m_resource->isReady()) VLCache::ResourceService::instance().requestDownload(m_resource);
}

int BaseSource::onResourceStatus(int status, int, float, int) {
    const int previous = getState();
    switch (status) {
        case VLCache::kStatusDownloading:
            setState(kWaiting);
            break;
        case VLCache::kStatusLocal:
            setState(kPresent);
            break;
        // Success does not yet mean a local file: the download is requested and the source waits
        // for kStatusLocal.
        case VLCache::kStatusSuccess:
            VLCache::ResourceService::instance().requestDownload(m_resource);
            setState(kWaiting);
            break;
        case VLCache::kStatusFail:
            setState(kFailed);
            break;
        default:
            break;
    }
    return previous;
}

std::string BaseSource::getResourceId() const {
    return m_resource ? m_resource->getResourceId().str() : std::string();
}

std::string BaseSource::getLocalPath() const {
    return VLCache::LocalResourceCache::instance()->getLocalPath(m_resource);
}

std::shared_ptr<VLCache::ResourceConvertInfo> BaseSource::getConvertInfo() const {
    return m_resource ? m_resource->getConvertInfo() : nullptr;
}

int BaseSource::getWidth() const {
    return m_resource ? m_resource->getConvertedWidth() : 0;
}

int BaseSource::getHeight() const {
    return m_resource ? m_resource->getConvertedHeight() : 0;
}

bool BaseSource::isOfficeDocument() const {
    return m_resource && m_resource->isOfficeDocument();
}

}  // namespace VLRender::Media
