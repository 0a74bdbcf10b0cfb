#pragma once

#include "core/guid.h"
#include "core/log/log_service.h"
#include "io/server_info.h"
#include "render/render_resource.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace VLCore {
class ChannelBoard;
class DataHub;
}  // namespace VLCore

namespace VLRender {
class Context;
}

namespace mardusk::whiteboard::service {
class session;
}

namespace VLIO {

// The root of the engine: one per process, reached by every subsystem for the shared engine
// objects, the configuration values and the local participant's identities.
class VelorinService {
public:
    static VelorinService& instance();
    // Stops the engine's workers before the objects they use go away.
    virtual ~VelorinService();

    VelorinService(const VelorinService&) = delete;
    VelorinService& operator=(const VelorinService&) = delete;

    // Builds the engine core; false when a step fails (the objects made so far stay usable).
    bool init();
    bool isInitialized() const { return m_initialized; }

    void setConfig(const char* key, const char* value);
    // The value registered under the key; an empty text for a key never set.
    const std::string& getConfig(const std::string& key) const;

    // Both parse the text as an identifier; anything else stores the null identifier.
    void setSender(const char* text);
    void setSessionId(const char* text);
    VLCore::Guid& getSender() { return m_sender; }
    VLCore::Guid& getSessionId() { return m_sessionId; }

    std::shared_ptr<VLCore::Log::LogService> getLogService() const { return m_logService; }
    std::shared_ptr<VLCore::Log::Logger> getRenderLogger() const { return m_renderLogger; }
    std::shared_ptr<VLCore::DataHub> getDataHub() const { return m_dataHub; }
    std::shared_ptr<VLCore::ChannelBoard> getChannelBoard() const { return m_channelBoard; }

    // Read on the sync thread while the GUI thread may replace it, hence the atomic access.
    std::shared_ptr<mardusk::whiteboard::service::session> getSession() const;
    void setSession(std::shared_ptr<mardusk::whiteboard::service::session> session);

    // Connects and registers the session, holding the login lock while it waits for the reply
    // (up to the session's login limit): a `session_status` code, 0 when registered.
    int login(const std::string& sender, const std::string& sessionId);
    // Closes a registered session's connection with status 10; nothing otherwise.
    void logout();

    // Copies the record into "sdk", "file", "sdkapi" or "biz" (exact names); others are ignored.
    void setServer(const char* name, const ServerInfo& info);
    ServerInfo& getFileServer() { return m_fileServer; }
    ServerInfo& getSdkServer() { return m_sdkServer; }
    ServerInfo& getSdkApiServer() { return m_sdkApiServer; }
    ServerInfo& getBizServer() { return m_bizServer; }

    // The network proxy, read by every transfer while the GUI thread may replace it: the
    // pointer is swapped atomically, so a transfer keeps the record it took.
    void setServerInfo(std::shared_ptr<ServerInfo> proxy);
    void resetServerInfo();
    std::shared_ptr<ServerInfo> getServerInfo() const;

    // A new render context for the canvas's GL type (replacing and releasing the previous one),
    // started and given every registered render resource in registration order.
    void createRenderer(int glType);
    // Releases the context's GL resources (GL thread) and drops it.
    void releaseRenderer();
    std::shared_ptr<VLRender::Context> getRenderContext() const;
    // Kept until a renderer is created; registered before createRenderer.
    void addRenderResource(const VLRender::RenderResource& resource);

private:
    VelorinService() = default;

    std::shared_ptr<VLCore::Log::Logger> m_logger;
    bool m_initialized = false;
    std::map<std::string, std::string> m_config;
    std::shared_ptr<VLCore::Log::Logger> m_renderLogger;
    std::shared_ptr<VLCore::Log::LogService> m_logService;
    std::shared_ptr<VLCore::DataHub> m_dataHub;
    std::shared_ptr<VLCore::ChannelBoard> m_channelBoard;
    std::shared_ptr<mardusk::whiteboard::service::session> m_session;
    VLCore::Guid m_sessionId;
    VLCore::Guid m_sender;
    const std::string m_emptyText;
    mutable std::mutex m_mutex;
    // Held for a whole login, which may wait long for the server: kept apart from m_mutex so
    // that the render context stays reachable meanwhile.
    std::mutex m_loginMutex;
    ServerInfo m_fileServer;
    ServerInfo m_sdkServer;
    ServerInfo m_sdkApiServer;
    ServerInfo m_bizServer;
    std::shared_ptr<ServerInfo> m_proxy;
    std::shared_ptr<VLRender::Context> m_renderContext;
    std::list<VLRender::RenderResource> m_renderResources;
};

}  // namespace VLIO
