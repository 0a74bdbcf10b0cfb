#include "io/velorin_service.h"

#include "core/log/secret_mask.h"
#include "render/context.h"
#include "render/render_service.h"

#include <utility>

namespace VLIO {

VelorinService& VelorinService::instance() {
    static VelorinService service;
    return service;
}

bool VelorinService::init() {
    m_logService = std::make_shared<VLCore::Log::LogService>();
    if (!m_logService->init()) return false;
    m_logger = m_logService->getLogger("default");
    m_renderLogger = m_logService->getLogger("render");

    m_initialized = true;
    return true;
}

void VelorinService::setConfig(const char* key, const char* value) {
    m_config[key] = value;
}

const std::string& VelorinService::getConfig(const std::string& key) const {
    const auto found = m_config.find(key);
    return found == m_config.end() ? m_emptyText : found->second;
}

void VelorinService::setSender(const char* text) {
    m_sender = VLCore::Guid(text);
    if (m_logger) m_logger->info("send sender:%s ===> %s\r\n", text, m_sender.str().c_str());
}

void VelorinService::setSessionId(const char* text) {
    m_sessionId = VLCore::Guid(text);
    // The session id lets anyone act as this participant: logs only get enough to tell it apart.
    if (m_logger) {
        m_logger->info("send sessionId:%s ===> %s\r\n", VLCore::Log::maskSecret(text).c_str(),
                       VLCore::Log::maskSecret(m_sessionId.str()).c_str());
    }
}

void VelorinService::createRenderer(int glType) {
    auto context = std::make_shared<VLRender::Context>();
    std::shared_ptr<VLRender::Context> previous;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        previous = std::exchange(m_renderContext, context);
    }
    if (previous) previous->releaseResources();
    if (m_logger) m_logger->error("createRenderer");
    if (!context->init(glType)) return;
    context->start();
    for (const auto& resource : m_renderResources)
        context->getRenderService()->addRenderResource(resource);
}

void VelorinService::releaseRenderer() {
    std::shared_ptr<VLRender::Context> context;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        context = std::move(m_renderContext);
    }
    if (context) context->releaseResources();
}

std::shared_ptr<VLRender::Context> VelorinService::getRenderContext() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_renderContext;
}

void VelorinService::addRenderResource(const VLRender::RenderResource& resource) {
    m_renderResources.push_back(resource);
}

}  // namespace VLIO
