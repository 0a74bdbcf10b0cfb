/*
 * Files received actions at the back of a mutex-guarded deque and hands them out from the front.
 * push compares an arrival with the newest entry alone and then merges, drops, replaces or appends
 * it, while front and pop work on the oldest. m_bytes is kept equal to the sum of the entries'
 * bytes, so each change to the deque adjusts it under the same lock.
 */
#include "core/hub/action_pipe.h"

#include "core/action/base_action.h"

#include <nlohmann/json.hpp>

namespace VLCore {
namespace {

// A widget or text message carries the whole state of its block under the block's id: of two
// such messages the later one is the one that counts.
bool carriesWholeState(const BaseAction& action) {
    return action.getPacketType() == kPacketWidget || action.getPacketType() == kPacketText;
}

}  // namespace

ActionPipe::Filed ActionPipe::push(std::shared_ptr<BaseAction> action) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (action->isFragment()) {
        if (m_queue.empty()) return Filed::kMerged;
        Waiting& newest = m_queue.back();
        // A merge can change the entry's size, so its old share leaves m_bytes before the new one
        // goes in: a total of 500 with an entry going from 100 to 140 ends at 540.
        if (newest.action->merge(std::move(action))) {
            m_bytes -= newest.bytes;
            newest.bytes = newest.action->heldBytes();
            m_bytes += newest.bytes;
        }
        return Filed::kMerged;
    }
    Waiting filed = waitingOf(std::move(action));
    if (!m_queue.empty() && m_queue.back().action->getId() == filed.action->getId()) {
        const Waiting& newest = m_queue.back();
        // An empty state on either side leaves nothing to compare, so the same id alone makes it a
        // repeat.
        if (filed.state.empty() || newest.state.empty() || newest.state == filed.state)
            return Filed::kRepeat;
        // An edit behind its block's placement follows it: the placement makes the block.
        if (m_queue.size() > 1 && newest.action->getPacketType() == filed.action->getPacketType()) {
            replaceNewest(std::move(filed));
            return Filed::kReplaced;
        }
    } else if (filed.action->getPacketType() == kPacketPage && m_queue.size() > 1 &&
               m_queue.back().action->getPacketType() == kPacketPage) {
        replaceNewest(std::move(filed));
        return Filed::kReplaced;
    }
    m_bytes += filed.bytes;
    m_queue.push_back(std::move(filed));
    return Filed::kQueued;
}

ActionPipe::Waiting ActionPipe::waitingOf(std::shared_ptr<BaseAction> action) {
    Waiting waiting{std::move(action), 0, ""};
    // Replacing bytes that are not UTF-8 keeps a received text from failing the comparison.
    if (carriesWholeState(*waiting.action))
        waiting.state = waiting.action->toJson().value().dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    waiting.bytes = waiting.action->heldBytes() + waiting.state.size();
    return waiting;
}

// Needs a non-empty queue, since back() on an empty deque is undefined. The old size has to be
// subtracted before the assignment overwrites it.
void ActionPipe::replaceNewest(Waiting waiting) {
    m_bytes -= m_queue.back().bytes;
    m_bytes += waiting.bytes;
    m_queue.back() = std::move(waiting);
}

std::shared_ptr<BaseAction> ActionPipe::front() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The entry stays queued until pop, so push still sees an action being run as the oldest one
    // and won't replace it.
    return m_queue.empty() ? nullptr : m_queue.front().action;
}

void ActionPipe::pop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty()) return;
    m_bytes -= m_queue.front().bytes;
    m_queue.pop_front();
}

void ActionPipe::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_bytes = 0;
}

std::shared_ptr<BaseAction> ActionPipe::findLast(const std::string& id) const {
    const Guid wanted(id);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty() || m_queue.back().action->getId() != wanted) return nullptr;
    return m_queue.back().action;
}

size_t ActionPipe::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

size_t ActionPipe::bytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

}  // namespace VLCore
