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
    std::function<void()> requester;
    {
        // Found and filled under the hub's mutex: the pool removes a pipe once it is empty.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto pipe = pipeLocked(key, !action->isFragment());
        if (!pipe) return true;
        // The page asked for holds everything relayed before it, and what it does not hold
        // follows it: what still waits would be run twice.
        if (m_pageRequested && action->getPacketType() == kPacketPage && !action->isFragment()) {
            clearLocked();
            m_pageRequested.reset();
        }
        if (pipe->push(std::move(action)) == ActionPipe::Filed::kRepeat) return false;
        if (overflowLocked()) requester = m_pageRequester;
        if (m_arrivalListener) m_arrivalListener();
    }
    if (requester) requester();
    return true;
}

bool ActionHub::overflowLocked() {
    const size_t waiting = waitingBytesLocked();
    if (waiting <= m_byteLimit) return false;
    clearLocked();
    const auto now = std::chrono::steady_clock::now();
    const bool ask = !m_pageRequested || now - *m_pageRequested >= kPageRequestRetry;
    if (ask) m_pageRequested = now;
    warn(ask ? "received actions outgrew %zu bytes: dropped, the page is asked for again\n"
             : "received actions outgrew %zu bytes: dropped, the page asked for is awaited\n",
         m_byteLimit);
    return ask;
}

size_t ActionHub::waitingBytesLocked() const {
    size_t total = 0;
    for (const auto& entry : m_pipes) total += entry.second->bytes();
    return total;
}

void ActionHub::clearLocked() {
    for (const auto& entry : m_pipes) entry.second->clear();
}

void ActionHub::warn(const char* format, size_t value) const {
    const auto logService = VLIO::VelorinService::instance().getLogService();
    if (const auto logger = logService ? logService->getLogger("default") : nullptr)
        logger->warning(format, value);
}

void ActionHub::setPageRequester(std::function<void()> requester) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pageRequester = std::move(requester);
}

void ActionHub::setByteLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byteLimit = bytes;
}

void ActionHub::setArrivalListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivalListener = std::move(listener);
}

std::shared_ptr<ActionPipe> ActionHub::findPipe(const std::string& key, bool create) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return pipeLocked(key, create);
}

std::shared_ptr<ActionPipe> ActionHub::pipeLocked(const std::string& key, bool create) {
    const auto found = m_pipes.find(key);
    if (found != m_pipes.end()) return found->second;
    if (!create) return nullptr;
    auto pipe = std::make_shared<ActionPipe>(key);
    m_pipes.emplace(key, pipe);
    return pipe;
}

}  // namespace VLCore
