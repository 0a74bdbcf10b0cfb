#include "core/action/base_executor.h"

#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"

namespace VLCore {

bool BaseExecutor::bind(BaseAction* action) {
    m_action = action;
    return true;
}

void BaseExecutor::startClock(int64_t baseTime) {
    m_baseTime = baseTime;
    m_startTime = now();
    m_clockStarted = true;
}

bool BaseExecutor::isDue(int64_t sampleTime) {
    return sampleTime - m_baseTime <= (now() - m_startTime) + kLookahead;
}

std::shared_ptr<DataModel::BaseModel> BaseExecutor::findTarget(const Guid& id) {
    const auto board = getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    if (!page) return nullptr;
    if (page->getId() == id) return page;
    return page->findChild(id);
}

}  // namespace VLCore
