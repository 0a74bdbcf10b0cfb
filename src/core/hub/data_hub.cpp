/*
 * Builds the action hub, the remote input chain and the worker pools, and hands work between them.
 * Page requests and resource uploads are posted to a pool, so the calling thread goes on. The
 * topic pointer is shared between threads: it is swapped and copied under its own lock, while a
 * topic is built and closed outside that lock. Uploads are dropped until init has made the second
 * pool; stop leaves the objects in place, so the getters still return them.
 */
#include "core/hub/data_hub.h"

#include "core/config_pool.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/action_executor_pool.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_sync_service.h"
#include "core/hub/channel_board.h"
#include "core/hub/topic.h"
#include "io/velorin_service.h"
#include "mission/mission_pool.h"
#include "mission/resource_sync_mission.h"
#include "mission/task_mission.h"

namespace VLCore {

std::atomic<DataHub*> DataHub::s_instance{nullptr};

DataHub::DataHub() {
    s_instance = this;
}

DataHub::~DataHub() {
    stop();
    DataHub* self = this;
    // Clears the pointer only while it still names this hub: when a second hub was made before
    // this one went, instance() keeps returning the second.
    s_instance.compare_exchange_strong(self, nullptr);
}

DataHub* DataHub::instance() {
    return s_instance;
}

bool DataHub::init() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("default");
    m_actionHub = std::make_shared<ActionHub>();

    if (const auto config = ConfigPool::instance().get("RemoteInputChain")) {
        m_remoteChain = std::make_shared<ConfigurableChain>();
        if (!m_remoteChain->configure(*config)) {
            if (m_logger) m_logger->error("create remote chain failed");
            return false;
        }
        if (m_logger) m_logger->info("create remote chain success");
        m_remoteChain->dump(m_logger);
    }

    m_executorPool = std::make_shared<ActionExecutorPool>();
    m_executorPool->bind(m_actionHub);
    m_executorPool->start();
    m_syncService = std::make_shared<ActionSyncService>();
    m_syncService->start();
    m_missionPool = std::make_shared<velorin::mission::mission_pool>();
    m_missionPool->start();
    // The REST call blocks: the receive thread that finds the overflow goes on at once.
    m_actionHub->setPageRequester([this] {
        // m_missionPool is read when the request is made, through the captured hub, so the
        // requester must not be called after this hub is gone.
        m_missionPool->post(std::make_shared<velorin::mission::task_mission>(
            [this] { m_serviceBridge.requestPage(); }));
    });
    m_resourcePool = std::make_shared<velorin::mission::mission_pool>();
    m_resourcePool->start();
    return true;
}

void DataHub::stop() {
    // Each pointer is tested because init can return before making it. The destructor comes
    // through here again after an explicit stop.
    if (m_executorPool) m_executorPool->stop();
    if (m_syncService) m_syncService->stop();
    if (m_missionPool) m_missionPool->stop();
    if (m_resourcePool) m_resourcePool->stop();
}

bool DataHub::createTopic(const char* name) {
    closeTopic();
    auto topic = std::make_shared<Topic>(name ? name : "");
    // Read before the move empties the local pointer. A topic that did not open is stored all the
    // same, so getTopic returns it and closeTopic later returns true for it.
    const bool open = topic->isOpen();
    std::lock_guard<std::mutex> lock(m_topicLock);
    m_topic = std::move(topic);
    return open;
}

bool DataHub::closeTopic() {
    std::shared_ptr<Topic> topic;
    {
        std::lock_guard<std::mutex> lock(m_topicLock);
        topic.swap(m_topic);
    }
    if (!topic) return false;
    // Closed after the lock is released: code told of the closing may call getTopic, which takes
    // the same non-recursive mutex.
    topic->close();
    return true;
}

std::shared_ptr<Topic> DataHub::getTopic() const {
    std::lock_guard<std::mutex> lock(m_topicLock);
    return m_topic;
}

void DataHub::syncResource(const std::string& localPath, const char* md5, const Guid& resourceId) {
    if (!m_resourcePool) return;
    auto mission = std::make_shared<velorin::mission::resource_sync_mission>(
        velorin::mission::resource_sync_mission::kUploadMode);
    mission->set_md5(md5 ? md5 : "");
    mission->set_local_path(localPath);
    mission->set_resource_id(resourceId);
    // The meeting's file group, where the group calls file the resource.
    const auto board = getChannelBoard();
    // Without a board the mission carries a default Guid.
    mission->set_file_group_id(board ? board->getFileGroupId() : Guid());
    m_resourcePool->post(mission);
}

std::shared_ptr<DataModel::BaseModel> DataHub::findModel(const Guid& pageId,
                                                         const Guid& modelId) const {
    const auto topic = getTopic();
    const auto page = topic ? topic->getPage() : nullptr;
    if (!page) return nullptr;
    if (page->getId() != pageId) {
        if (m_logger) {
            m_logger->warning("can't find page_id:%s,current active page is:%s",
                              pageId.str().c_str(), page->getId().str().c_str());
        }
        return nullptr;
    }
    if (modelId == page->getId()) return page;
    return page->findChild(modelId);
}

bool DataHub::send(const char* text, int) {
    return m_serviceBridge.sendAction(text);
}

}  // namespace VLCore
