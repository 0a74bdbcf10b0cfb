#include "core/hub/channel_board.h"

#include "core/hub/data_hub.h"
#include "core/datamodel/page.h"
#include "core/hub/topic.h"
#include "io/velorin_service.h"

namespace VLCore {

bool ChannelBoard::init() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("default");
    m_boardId = newGuid();
    return true;
}

void ChannelBoard::onTopicChanged(int event) {
    if (event == kPageSet) {
        const DataHub* hub = DataHub::instance();
        if (const auto topic = hub ? hub->getTopic() : nullptr) setCurrentPage(topic->getPage());
    } else if (event == kClosing) {
        setCurrentPage(nullptr);
    }
}

std::shared_ptr<DataModel::Page> ChannelBoard::getCurrentPage() const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return m_currentPage;
}

void ChannelBoard::setCurrentPage(std::shared_ptr<DataModel::Page> page) {
    std::lock_guard<std::mutex> guard(m_pageLock);
    m_currentPage = std::move(page);
}

std::pair<int, int> ChannelBoard::getBoardSize() const {
    std::lock_guard<std::mutex> guard(m_sizeLock);
    return m_boardSize;
}

void ChannelBoard::setBoardSize(int width, int height) {
    std::lock_guard<std::mutex> guard(m_sizeLock);
    m_boardSize = {width, height};
}

void ChannelBoard::setEditMode(int, int mode) {
    m_boardStyle.editMode = mode;
}

std::shared_ptr<ChannelBoard> getChannelBoard() {
    return VLIO::VelorinService::instance().getChannelBoard();
}

}  // namespace VLCore
