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

    // Replaces the channel board by a new, initialised one; a board whose init fails stays.
    bool createChannelBoard();
    // Stops the data hub's worker threads.
    void stop();

    void setConfig(const char* key, const char* value);
    // The value registered under the key; an empty text for a key never set.
    const std::string& getConfig(const std::string& key) const;

    // Both parse the text as an identifier; anything else stores the null identifier.
    void setSender(const char* text);
    void setSessionId(const char* text);
    // Copies: a reconnect sets them on an engine thread while other threads read them.
    VLCore::Guid getSender() const;
    VLCore::Guid getSessionId() const;
    // A free text of the application's; nothing in the engine reads it.
    void setUserString(const std::string& text) { m_userString = text; }

    // Stores the endpoint under "sdk", "file", "sdkapi" or "biz" (exact names); any other name
    // changes nothing.
    void setServer(const char* name, const ServerInfo& info);
    ServerInfo& getFileServer() { return m_fileServer; }
    ServerInfo& getSdkServer() { return m_sdkServer; }
    ServerInfo& getSdkApiServer() { return m_sdkApiServer; }
    ServerInfo& getBizServer() { return m_bizServer; }
    // The proxy, replaced on the GUI thread while transfer threads read it.
    void setServerInfo(std::shared_ptr<ServerInfo> proxy);
    void resetServerInfo() { setServerInfo(nullptr); }
    std::shared_ptr<ServerInfo> getServerInfo() const;

    std::shared_ptr<VLCore::Log::LogService> getLogService() const { return m_logService; }
    std::shared_ptr<VLCore::Log::Logger> getRenderLogger() const { return m_renderLogger; }
    std::shared_ptr<VLCore::DataHub> getDataHub() const { return m_dataHub; }
    // Made by init and replaced only by the next one: a caller that does not keep the board
    // needs no copy, which every input sample would otherwise pay for.
    const std::shared_ptr<VLCore::ChannelBoard>& getChannelBoard() const { return m_channelBoard; }

    // Read on the sync thread while the GUI thread may replace it, hence the atomic access.
    std::shared_ptr<mardusk::whiteboard::service::session> getSession() const;
    void setSession(std::shared_ptr<mardusk::whiteboard::service::session> session);

    // Connects and registers the session, holding the login lock while it waits for the reply
    // (up to the session's login limit): a `session_status` code, 0 when registered.
    int login(const std::string& sender, const std::string& sessionId);
    // Closes a registered session's connection with status 10; nothing otherwise.
    void logout();

    // A new render context for the canvas's GL type (the previous one is dropped, not released),
    // started and given every registered render resource in registration order.
    void createRenderer(int glType);
    // Releases the context's GL resources (GL thread) and drops it.
    void releaseRenderer();
    // Type 0 or 1: the main screen, in that mode; type 2: the assistant screen; false for any
    // other type or when the board makes no screen.
    bool createScreen(int type, const std::string& name, int width, int height);
    std::shared_ptr<VLRender::Context> getRenderContext() const;
    // Kept until a renderer is created; registered before createRenderer.
    void addRenderResource(const VLRender::RenderResource& resource);

private:
    VelorinService();
    void replaceChannelBoard(std::shared_ptr<VLCore::ChannelBoard> board);

    std::shared_ptr<VLCore::Log::Logger> m_logger;
    std::string m_userString;
    bool m_initialized = false;
    std::map<std::string, std::string> m_config;
    std::shared_ptr<VLCore::Log::Logger> m_renderLogger;
    std::shared_ptr<VLCore::Log::LogService> m_logService;
    std::shared_ptr<VLCore::DataHub> m_dataHub;
    std::shared_ptr<VLCore::ChannelBoard> m_channelBoard;
    std::shared_ptr<mardusk::whiteboard::service::session> m_session;
    mutable std::mutex m_identityLock;
    VLCore::Guid m_sessionId;
    VLCore::Guid m_sender;
    const std::string m_emptyText;
    mutable std::mutex m_mutex;
    // Held for a whole login, which may wait long for the server: kept apart from m_mutex so
    // that the render context stays reachable meanwhile.
    std::mutex m_loginMutex;
    std::shared_ptr<VLRender::Context> m_renderContext;
    std::list<VLRender::RenderResource> m_renderResources;
    ServerInfo m_fileServer;
    ServerInfo m_sdkServer;
    ServerInfo m_sdkApiServer;
    ServerInfo m_bizServer;
    std::shared_ptr<ServerInfo> m_proxy;
};

}  // namespace VLIO
