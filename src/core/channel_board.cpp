/*
 * Follows the topic's events to keep the shown page for readers on other threads. The page is
 * replaced or dropped under m_pageLock, and a reader gets its own shared pointer, so the page it
 * holds outlives a later change.
 */
#include "core/channel_board.h"

#include "core/data_hub.h"
#include "core/topic.h"
#include "io/velorin_service.h"

namespace VLCore {

std::shared_ptr<ChannelBoard> getChannelBoard() {
    return VLIO::VelorinService::instance().getChannelBoard();
}

bool ChannelBoard::init() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("default");
    m_boardId = newGuid();
    return true;
}

void ChannelBoard::onTopicChanged(int event) {
    if (event == kPageSet) {
        const DataHub* hub = DataHub::instance();
        const auto topic = hub ? hub->getTopic() : nullptr;
        // Without a topic the earlier page stays current.
        if (!topic) return;
        std::lock_guard<std::mutex> lock(m_pageLock);
        m_currentPage = topic->getPage();
    } else if (event == kClosing) {
        std::lock_guard<std::mutex> lock(m_pageLock);
        m_currentPage.reset();
    }
}

std::shared_ptr<DataModel::Page> ChannelBoard::getCurrentPage() const {
    std::lock_guard<std::mutex> lock(m_pageLock);
    return m_currentPage;
}

}  // namespace VLCore
