#include "io/velorin_service.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_service.h"
#include "core/config_pool.h"
#include "core/datamodel/document_info.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/participant_registry.h"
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

VelorinService::VelorinService() {
    // Statics die in the reverse order of their making: the tables the engine's workers read are
    // made first, so that at exit this destructor stops the workers before the tables go.
    VLCache::ResourceService::instance();
    VLCache::LocalResourceCache::instance();
    VLCore::DocumentInfo::instance();
    VLCore::ConfigPool::instance();
}

VelorinService::~VelorinService() {
    if (m_dataHub) m_dataHub->stop();
    // While every other member still lives: the board's views reach back for the service.
    replaceChannelBoard(nullptr);
}

void VelorinService::replaceChannelBoard(std::shared_ptr<VLCore::ChannelBoard> board) {
    // The old board is out of the service before it goes: whatever its destruction reaches for
    // finds the new one (or none), never the board being destroyed, which would be handed out
    // again and destroyed twice.
    std::shared_ptr<VLCore::ChannelBoard> old = std::exchange(m_channelBoard, std::move(board));
    old.reset();
}

bool VelorinService::init() {
    m_logService = std::make_shared<VLCore::Log::LogService>();
    if (!m_logService->init()) return false;
    m_logger = m_logService->getLogger("default");
    m_renderLogger = m_logService->getLogger("render");

    // A hub from an earlier initialisation stops its workers before the new one starts.
    m_dataHub.reset();
    m_dataHub = std::make_shared<VLCore::DataHub>();
    if (!m_dataHub->init()) {
        if (m_logger) m_logger->error("DataHub init Failed");
        return false;
    }
    if (m_logger) m_logger->info("DataHub init Success");

    replaceChannelBoard(std::make_shared<VLCore::ChannelBoard>());
    if (!m_channelBoard->init()) return false;
    VLCache::LocalResourceCache::instance()->init();

    // The new session's meeting names its people afresh.
    VLCore::ParticipantRegistry::instance().forgetRoster();
    // Not under the service's lock: building a session takes its connection's callback lock, which
    // the connection's thread holds while a reconnect calls back into this service.
    setSession(std::make_shared<mardusk::whiteboard::service::session>());
    if (m_logger) m_logger->info("VelorinService initial  _session ");
    m_initialized = true;
    return true;
}

bool VelorinService::createChannelBoard() {
    replaceChannelBoard(std::make_shared<VLCore::ChannelBoard>());
    if (m_channelBoard->init()) return true;
    if (m_logger) m_logger->error("can't init channelboard");
    return false;
}

void VelorinService::stop() {
    if (m_dataHub) m_dataHub->stop();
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
    const VLCore::Guid sender(text);
    {
        std::lock_guard<std::mutex> hold(m_identityLock);
        m_sender = sender;
    }
    if (m_logger) m_logger->info("send sender:%s ===> %s\r\n", text, sender.str().c_str());
}

void VelorinService::setSessionId(const char* text) {
    const VLCore::Guid sessionId(text);
    {
        std::lock_guard<std::mutex> hold(m_identityLock);
        m_sessionId = sessionId;
    }
    // The session id lets anyone act as this participant: logs only get enough to tell it apart.
    if (m_logger) {
        m_logger->info("send sessionId:%s ===> %s\r\n", VLCore::Log::maskSecret(text).c_str(),
                       VLCore::Log::maskSecret(sessionId.str()).c_str());
    }
}

VLCore::Guid VelorinService::getSender() const {
    std::lock_guard<std::mutex> hold(m_identityLock);
    return m_sender;
}

VLCore::Guid VelorinService::getSessionId() const {
    std::lock_guard<std::mutex> hold(m_identityLock);
    return m_sessionId;
}

int VelorinService::login(const std::string& sender, const std::string& sessionId) {
    if (m_logger) m_logger->info("VelorinService login begin");
    std::lock_guard<std::mutex> guard(m_loginMutex);
    const auto session = getSession();
    return session ? session->login(sender, sessionId, "")
                   : mardusk::whiteboard::service::kNetworkException;
}

void VelorinService::logout() {
    if (const auto session = getSession()) session->logout();
}

void VelorinService::setServer(const char* name, const ServerInfo& info) {
    const std::string text = name ? name : "";
    if (text == "sdk")
        m_sdkServer = info;
    else if (text == "file")
        m_fileServer = info;
    else if (text == "sdkapi")
        m_sdkApiServer = info;
    else if (text == "biz")
        m_bizServer = info;
}

void VelorinService::setServerInfo(std::shared_ptr<ServerInfo> proxy) {
    std::atomic_store(&m_proxy, std::move(proxy));
}

std::shared_ptr<ServerInfo> VelorinService::getServerInfo() const {
    return std::atomic_load(&m_proxy);
}

bool VelorinService::createScreen(int type, const std::string& name, int width, int height) {
    const auto board = getChannelBoard();
    if (!board) return false;
    switch (type) {
        case 0:
        case 1:
            return board->createMainScreen(type, name, width, height, getRenderContext()) !=
                   nullptr;
        case 2:
            return board->createAssistantScreen(2, name, width, height, getRenderContext()) !=
                   nullptr;
        default:
            return false;
    }
}

void VelorinService::createRenderer(int glType) {
    auto context = std::make_shared<VLRender::Context>();
    {
        // The replaced context's GL objects belong to its own GL thread, which may not be this
        // one: it is only dropped here, and released by whoever renders with it.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_renderContext = context;
    }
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
