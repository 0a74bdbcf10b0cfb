#pragma once

#include "core/pipeline/configurable_chain.h"
#include "core/guid.h"
#include "core/log/logger.h"
#include "core/hub/service_bridge.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace velorin::mission {
class mission_pool;
}

namespace VLCore {

namespace DataModel {
class BaseModel;
}

class ActionExecutorPool;
class ActionHub;
class ActionSyncService;
class Topic;

// The process-wide owner of the engine's data paths: the remote input chain with the action hub
// and executor pool it feeds, the sync service, the mission pools and the meeting topic. Made by the root service with make_shared; the newest
// hub is the one instance() returns.
class DataHub {
public:
    DataHub();
    virtual ~DataHub();

    DataHub(const DataHub&) = delete;
    DataHub& operator=(const DataHub&) = delete;

    static DataHub* instance();

    // Makes the action hub, builds the remote chain from "RemoteInputChain" (none when it is not
    // registered) and starts the workers; false, with no worker started, when the chain cannot
    // be built.
    bool init();
    // Stops the executor pool, the sync service, then the first and the second mission pool.
    void stop();

    // Closes an open topic first (the channel board hears of it before the new one exists).
    bool createTopic(const char* name);
    // False when no topic is open.
    bool closeTopic();
    std::shared_ptr<Topic> getTopic() const;

    std::shared_ptr<ConfigurableChain> getRemoteInputChain() const { return m_remoteChain; }
    std::shared_ptr<ActionHub> getActionHub() const { return m_actionHub; }
    std::shared_ptr<ActionExecutorPool> getExecutorPool() const { return m_executorPool; }
    std::shared_ptr<ActionSyncService> getActionSyncService() const { return m_syncService; }
    std::shared_ptr<velorin::mission::mission_pool> getMissionPool() const { return m_missionPool; }
    std::shared_ptr<Log::Logger> getLogger() const { return m_logger; }
    ServiceBridge* getServiceBridge() { return &m_serviceBridge; }

    // Hands one action message to the meeting session; the int is not used (callers pass 0).
    bool send(const char* text, int);
    // Queues the upload of an inserted local file into the board's file group on the second
    // mission pool, which runs it on its own thread.
    void syncResource(const std::string& localPath, const char* md5, const Guid& resourceId);
    // The topic's current page, or a widget on it; empty (with a warning) for another page.
    std::shared_ptr<DataModel::BaseModel> findModel(const Guid& pageId, const Guid& modelId) const;

private:
    std::shared_ptr<ConfigurableChain> m_remoteChain;
    std::shared_ptr<ActionHub> m_actionHub;
    std::shared_ptr<Log::Logger> m_logger;
    mutable std::mutex m_topicLock;
    std::shared_ptr<Topic> m_topic;
    std::shared_ptr<ActionExecutorPool> m_executorPool;
    std::shared_ptr<ActionSyncService> m_syncService;
    std::shared_ptr<velorin::mission::mission_pool> m_missionPool;
    std::shared_ptr<velorin::mission::mission_pool> m_resourcePool;
    ServiceBridge m_serviceBridge;

    static std::atomic<DataHub*> s_instance;
};

}  // namespace VLCore
