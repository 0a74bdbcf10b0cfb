/*
 * Files received actions by sender and decides when the board must ask for its page again. An
 * action is filed, measured against the byte bound and announced in one hold of the mutex, so the
 * executor pool sees the pipes only between such steps. Every reason to ask for the page passes
 * through askPageLocked, which paces them together, and the ask itself goes out after the mutex is
 * released. Methods whose names end in Locked expect the caller to hold that mutex, which is not
 * recursive.
 */
#include "core/hub/action_hub.h"

#include "core/action/base_action.h"
#include "core/action/eraser_action.h"
#include "core/hub/action_pipe.h"
#include "core/hub/participant_registry.h"
#include "core/log/logger.h"
#include "core/pipeline/action_data.h"
#include "io/velorin_service.h"

#include <algorithm>
#include <typeinfo>

namespace VLCore {

bool ActionHub::process(BaseData* data) {
    if (!data) throw std::bad_cast();
    return route(dynamic_cast<const ActionData&>(*data).getAction());
}

bool ActionHub::route(std::shared_ptr<BaseAction> action) {
    if (!action) return false;
    const Guid sender = action->getSenderId();
    const std::string key = sender.str();
    // The meeting's own pages, and this board's own actions sent back, name no participant.
    const bool ownOrPage =
        action->getPacketType() == kPacketPage ||
        (sender.isValid() && sender == VLIO::VelorinService::instance().getSender());
    // admit takes the mutex itself, so it runs before the lock below.
    if (!ownOrPage && !admit(sender)) {
        if (const auto logger = defaultLogger())
            logger->rejected("unnamed sender",
                             "action %s from %s, whom the meeting does not name, dropped\n",
                             action->getId().str().c_str(), key.c_str());
        return false;
    }
    EraserAction::refuseErased(*action);
    // Copied out under the mutex and called after it, since a requester that came back into the
    // hub would otherwise deadlock.
    std::function<void()> requester;
    {
        // Found and filled under the hub's mutex: the pool removes a pipe once it is empty.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto pipe = pipeLocked(key, !action->isFragment());
        if (!pipe) return true;
        // The page asked for holds everything relayed before it, and what it does not hold
        // follows it: what still waits would be run twice.
        if (m_pageAwaited && action->getPacketType() == kPacketPage && !action->isFragment()) {
            // Emptied before the push, so the page itself stays; the pipes remain in the map, and
            // the one found above is still the one filled.
            clearLocked();
            m_pageAwaited = false;
        }
        // A repeat adds nothing, so it wakes nobody and leaves an owed ask for a later action.
        if (pipe->push(std::move(action)) == ActionPipe::Filed::kRepeat) return false;
        // Both calls are made before the test: joined by || they would skip the bound whenever a
        // sender had been named.
        const bool named = unnamedWereNamedLocked();
        const bool dropped = overflowLocked();
        if (((named || dropped) && askPageLocked()) || owedAskDueLocked())
            requester = m_pageRequester;
        if (m_arrivalListener) m_arrivalListener();
    }
    if (requester) {
        if (const auto logger = defaultLogger())
            logger->warning("the page is asked for again: it holds what was dropped\n");
        requester();
    }
    return true;
}

bool ActionHub::overflowLocked() {
    size_t waiting = waitingBytesLocked();
    bool dropped = false;
    // With a bound of 64 and pipes holding 50 and 20, the 50 go and the remaining 20 end the loop.
    // The action just filed counts too and may be among those dropped.
    while (waiting > m_byteLimit) {
        // The sender that fills the bound pays for it: an honest sender's waiting work is kept.
        const auto largest = std::max_element(
            m_pipes.begin(), m_pipes.end(),
            [](const auto& a, const auto& b) { return a.second->bytes() < b.second->bytes(); });
        const size_t bytes = largest->second->bytes();
        const size_t count = largest->second->size();
        largest->second->clear();
        waiting -= bytes;
        dropped = true;
        if (const auto logger = defaultLogger())
            logger->rejected("waiting bound",
                             "received actions outgrew %zu bytes: %zu actions of %zu bytes from "
                             "%s dropped\n",
                             m_byteLimit, count, bytes, largest->first.c_str());
    }
    return dropped;
}

// After an ask at 0 s, one at 4 s is only noted as owed, and the first call from 10 s on makes it.
// No timer does so: it waits for the next filed action or askForPage.
bool ActionHub::askPageLocked() {
    const auto now = m_clock();
    if (m_lastAsk && now - *m_lastAsk < kPageRequestPeriod) {
        m_askOwed = true;
        return false;
    }
    m_lastAsk = now;
    m_pageAwaited = true;
    m_askOwed = false;
    return true;
}

void ActionHub::askForPage() {
    std::function<void()> requester;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (askPageLocked()) requester = m_pageRequester;
    }
    if (requester) requester();
}

bool ActionHub::owedAskDueLocked() {
    return m_askOwed && askPageLocked();
}

bool ActionHub::admit(const Guid& sender) {
    if (ParticipantRegistry::instance().mayBeSender(sender)) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    // One entry per sender, however many actions it sends, so a single flood cannot push the
    // others out.
    if (std::find(m_unnamed.begin(), m_unnamed.end(), sender) == m_unnamed.end()) {
        if (m_unnamed.size() == kRememberedUnnamed) m_unnamed.pop_front();
        m_unnamed.push_back(sender);
    }
    return false;
}

bool ActionHub::unnamedWereNamedLocked() {
    // Asked on every action filed: nothing to look up while no sender was dropped.
    if (m_unnamed.empty()) return false;
    // Named senders are forgotten here, so each gives cause for one ask, not one per later action.
    auto& registry = ParticipantRegistry::instance();
    const auto named = std::remove_if(m_unnamed.begin(), m_unnamed.end(), [&](const Guid& sender) {
        return registry.mayBeSender(sender);
    });
    const bool any = named != m_unnamed.end();
    m_unnamed.erase(named, m_unnamed.end());
    return any;
}

size_t ActionHub::waitingBytesLocked() const {
    size_t total = 0;
    for (const auto& entry : m_pipes) total += entry.second->bytes();
    return total;
}

void ActionHub::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    clearLocked();
    // An ask made or owed was for the page left: entering brings a page of its own.
    m_pageAwaited = false;
    // m_lastAsk stays, so changing pages does not restart the period.
    m_askOwed = false;
}

void ActionHub::clearLocked() {
    for (const auto& entry : m_pipes) entry.second->clear();
}

std::shared_ptr<Log::Logger> ActionHub::defaultLogger() {
    const auto logService = VLIO::VelorinService::instance().getLogService();
    return logService ? logService->getLogger("default") : nullptr;
}

// A requester already copied out by another thread may still run after this returns.
void ActionHub::setPageRequester(std::function<void()> requester) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pageRequester = std::move(requester);
}

void ActionHub::setByteLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byteLimit = bytes;
}

void ActionHub::setClock(std::function<std::chrono::steady_clock::time_point()> clock) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

// The listener runs under this same mutex, so once this returns the earlier one is neither running
// nor called again.
void ActionHub::setArrivalListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivalListener = std::move(listener);
}

// Takes the mutex, so a thread that holds the hub through lock() must use pipes() instead.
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
