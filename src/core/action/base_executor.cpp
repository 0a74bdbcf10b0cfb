/*
 * Keeps the replay clock of an executor and finds what an action applies to. startClock ties a
 * sample time to the present moment, isDue moves that reference on with each sample it lets
 * through, and catchUp ends pacing but keeps the clock running. Views are looked up through the
 * main screen, models through the current page.
 */
#include "core/action/base_executor.h"

#include "core/action/replay_gap.h"

#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "render/scene/main_screen.h"
#include "render/view/markable_view.h"

#include <algorithm>

namespace VLCore {

bool BaseExecutor::bind(BaseAction* action) {
    m_action = action;
    return true;
}

void BaseExecutor::startClock(int64_t baseTime) {
    m_reachedTime = baseTime;
    m_reachedAt = 0;
    m_startTime = now();
    m_clockStarted = true;
}

void BaseExecutor::catchUp() {
    m_catchingUp = true;
    // Without a start time, elapsed() would count from 1970 instead of from this call.
    if (!m_clockStarted) startClock(0);
}

bool BaseExecutor::isDue(int64_t sampleTime) {
    if (!m_clockStarted) {
        startClock(sampleTime);
        return true;
    }
    // Reached at 100 ms and followed by a gap of 50, a sample is due at 150 and let through from
    // 134 on. A refused sample changes nothing, so asking again later gives the same due time.
    const int64_t dueAt = m_reachedAt + replayGap(m_reachedTime, sampleTime);
    if (dueAt > elapsed() + kLookahead) return false;
    m_reachedAt = dueAt;
    // Keeps the latest time seen: after samples at 1000 and 990, one at 1010 is measured from
    // 1000, not from 990.
    m_reachedTime = std::max(m_reachedTime, sampleTime);
    return true;
}

std::shared_ptr<VLRender::View::MarkableView> BaseExecutor::getMarkableTarget() const {
    return std::dynamic_pointer_cast<VLRender::View::MarkableView>(getTarget());
}

bool BaseExecutor::bindMarkableTarget(const Guid& id, const char* noScreenLog,
                                      const char* noViewLog) {
    const auto board = getChannelBoard();
    const auto logger = board ? board->getLogger() : nullptr;
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen) {
        if (logger && noScreenLog) logger->info("%s", noScreenLog);
        return false;
    }
    const auto view = screen->findViewById(id);
    if (!view) {
        if (logger && noViewLog) logger->info("%s", noViewLog);
        return false;
    }
    screen->bringViewToFront(view, false);
    setTarget(view->getMarkableView());
    enablePacing();
    return true;
}

std::shared_ptr<DataModel::BaseModel> BaseExecutor::findTarget(const Guid& id) {
    const auto board = getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    if (!page) return nullptr;
    if (page->getId() == id) return page;
    return page->findChild(id);
}

}  // namespace VLCore
