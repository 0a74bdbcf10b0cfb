#include "core/hub/action_hub.h"

#include "core/action/base_action.h"
#include "core/hub/action_pipe.h"
#include "core/pipeline/action_data.h"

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
    pipe->push(std::move(action));
    announceArrival();
    return true;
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
