#include "core/hub/action_hub.h"

#include "core/action/base_action.h"
#include "core/hub/action_pipe.h"
#include "core/log/logger.h"
#include "core/pipeline/action_data.h"
#include "io/velorin_service.h"

#include <typeinfo>

namespace VLCore {

bool ActionHub::process(BaseData* data) {
    if (!data) throw std::bad_cast();
    return route(dynamic_cast<const ActionData&>(*data).getAction());
}

bool ActionHub::route(std::shared_ptr<BaseAction> action) {
    if (!action) return false;
    const std::string key = action->getSenderId().str();
    if (action->isFragment()) {
        if (const auto pipe = findPipe(key, false)) {
            pipe->push(std::move(action));
            announceArrival();
        }
        return true;
    }
    const auto pipe = findPipe(key, true);
    if (pipe->findLast(action->getId().str())) return false;
    if (!pipe->push(std::move(action))) {
        logFlood(key);
        return false;
    }
    announceArrival();
    return true;
}

void ActionHub::logFlood(const std::string& key) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_floodsLogged.insert(key).second) return;
    }
    const auto logService = VLIO::VelorinService::instance().getLogService();
    if (const auto logger = logService ? logService->getLogger("default") : nullptr)
        logger->warning("participant %s floods the board: actions past %zu waiting are dropped\n",
                        key.c_str(), ActionPipe::kMaxWaiting);
}

void ActionHub::setArrivalListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivalListener = std::move(listener);
}

void ActionHub::announceArrival() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_arrivalListener) m_arrivalListener();
}

std::shared_ptr<ActionPipe> ActionHub::findPipe(const std::string& key, bool create) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_pipes.find(key);
    if (found != m_pipes.end()) return found->second;
    if (!create) return nullptr;
    auto pipe = std::make_shared<ActionPipe>(key);
    m_pipes.emplace(key, pipe);
    return pipe;
}

}  // namespace VLCore
