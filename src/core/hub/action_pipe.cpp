#include "core/hub/action_pipe.h"

#include "core/action/base_action.h"

namespace VLCore {

bool ActionPipe::push(std::shared_ptr<BaseAction> action) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (action->isFragment()) {
        if (!m_queue.empty()) m_queue.back()->merge(std::move(action));
        return true;
    }
    if (action->getPacketType() == kPacketPage && m_queue.size() > 1 &&
        m_queue.back()->getPacketType() == kPacketPage) {
        m_queue.back() = std::move(action);
        return true;
    }
    if (m_queue.size() >= kMaxWaiting) return false;
    m_queue.push_back(std::move(action));
    return true;
}

std::shared_ptr<BaseAction> ActionPipe::front() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.empty() ? nullptr : m_queue.front();
}

void ActionPipe::pop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_queue.empty()) m_queue.pop_front();
}

std::shared_ptr<BaseAction> ActionPipe::findLast(const std::string& id) const {
    const Guid wanted(id);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty() || m_queue.back()->getId() != wanted) return nullptr;
    return m_queue.back();
}

size_t ActionPipe::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

}  // namespace VLCore
