#include "io/velorin_service.h"

#include "cache/local_resource_cache.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/log/secret_mask.h"
#include "render/context.h"
#include "render/render_service.h"
#include "session/session.h"

#include <utility>

namespace VLIO {

VelorinService& VelorinService::instance() {
    static VelorinService service;
    return service;
}

VelorinService::~VelorinService() {
    if (m_dataHub) m_dataHub->stop();
}

bool VelorinService::init() {
    m_logService = std::make_shared<VLCore::Log::LogService>();
    if (!m_logService->init()) return false;
    m_logger = m_logService->getLogger("default");
    m_renderLogger = m_logService->getLogger("render");
    VLCache::LocalResourceCache::instance()->init();

    // A hub from an earlier initialisation stops its workers before the new one starts.
    m_dataHub.reset();
    m_dataHub = std::make_shared<VLCore::DataHub>();
    if (!m_dataHub->init()) {
        if (m_logger) m_logger->error("DataHub init Failed");
        return false;
    }
    if (m_logger) m_logger->info("DataHub init Success");

    auto board = std::make_shared<VLCore::ChannelBoard>();
    if (!board->init()) return false;
    m_channelBoard = board;
    setSession(std::make_shared<mardusk::whiteboard::service::session>());

    m_initialized = true;
    return true;
}

void VelorinService::setConfig(const char* key, const char* value) {
    m_config[key] = value;
    if (std::string(key) == "CacheDir") VLCache::LocalResourceCache::instance()->setCacheDir(value);
}

const std::string& VelorinService::getConfig(const std::string& key) const {
    const auto found = m_config.find(key);
    return found == m_config.end() ? m_emptyText : found->second;
}

std::shared_ptr<mardusk::whiteboard::service::session> VelorinService::getSession() const {
    return std::atomic_load(&m_session);
}

void VelorinService::setSession(std::shared_ptr<mardusk::whiteboard::service::session> session) {
    std::atomic_store(&m_session, std::move(session));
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

int VelorinService::login(const std::string& sender, const std::string& sessionId) {
    if (m_logger) m_logger->info("VelorinService login begin");
    std::lock_guard<std::mutex> guard(m_loginMutex);
    const auto session = getSession();
    return session ? session->login(sender, sessionId, "") : mardusk::whiteboard::service::kNetworkException;
}

void VelorinService::logout() {
    if (const auto session = getSession()) session->logout();
}

void VelorinService::setServer(const char* name, const ServerInfo& info) {
    const std::string text = name ? name : "";
    if (text == "sdk") m_sdkServer = info;
    else if (text == "file") m_fileServer = info;
    else if (text == "sdkapi") m_sdkApiServer = info;
    else if (text == "biz") m_bizServer = info;
}

void VelorinService::setServerInfo(std::shared_ptr<ServerInfo> proxy) {
    std::atomic_store(&m_proxy, std::move(proxy));
}

void VelorinService::resetServerInfo() { setServerInfo(nullptr); }

std::shared_ptr<ServerInfo> VelorinService::getServerInfo() const {
    return std::atomic_load(&m_proxy);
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
