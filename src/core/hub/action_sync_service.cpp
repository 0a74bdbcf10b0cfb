/*
 * Runs a worker loop that polls actions until their messages have gone out. push fills m_queue and
 * wakes the worker; step takes an action from there into m_current, polls those in m_setAside and
 * then the current one, and answers with the pause before the next step. m_mutex guards m_queue
 * and the wait on m_wake, while m_current, m_polls and m_setAside are the worker's own.
 */
#include "core/hub/action_sync_service.h"

#include "core/action/base_action.h"
#include "core/action/base_action_sender.h"
#include "core/log/logger.h"
#include "io/velorin_service.h"

namespace VLCore {
namespace {

void logDropped(const std::exception& error) {
    const auto logService = VLIO::VelorinService::instance().getLogService();
    if (const auto logger = logService ? logService->getLogger("default") : nullptr)
        logger->rejected("sync action", "sync action dropped: %s\n", error.what());
}

// One poll of the action; true when it handed on a message.
bool sendOnce(BaseAction& action) {
    const auto& sender = action.getSender();
    // A message counts as handed on when the sender's counter moved across send; without a sender
    // the answer is false, though send still runs.
    const int messagesBefore = sender ? sender->messageCount() : 0;
    action.send();
    return sender && sender->messageCount() != messagesBefore;
}

}  // namespace

ActionSyncService::~ActionSyncService() {
    if (m_worker && m_running) stop();
}

bool ActionSyncService::push(std::shared_ptr<BaseAction> action) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(action));
    }
    m_wake.notify_one();
    return true;
}

void ActionSyncService::start() {
    m_running = true;
    m_worker = std::make_unique<std::thread>(&ActionSyncService::run, this);
}

void ActionSyncService::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Changed under the mutex so that the worker can't check its wait condition, miss the
        // change and then sleep through the notification.
        m_running = false;
    }
    m_wake.notify_all();
    if (m_worker && m_worker->joinable()) m_worker->join();
}

void ActionSyncService::run() {
    while (m_running) {
        std::chrono::milliseconds wait{0};
        try {
            wait = step();
        } catch (const std::exception& error) {
            // A broken action must not end board synchronisation: drop it and go on.
            letGo();
            logDropped(error);
        }
        if (wait.count() == 0) continue;
        std::unique_lock<std::mutex> lock(m_mutex);
        // An idle worker wakes for a push; a busy one only waits out its pause.
        m_wake.wait_for(lock, wait, [&] { return !m_running || (!m_current && !m_queue.empty()); });
    }
}

void ActionSyncService::letGo() {
    m_current.reset();
    m_polls = 0;
}

void ActionSyncService::stepAside() {
    m_setAside.push_back(std::move(m_current));
    letGo();
}

void ActionSyncService::takeNext() {
    if (m_current) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_queue.empty()) {
            // Out of the queue before it prepares: an action that fails to is dropped, not
            // taken up again by every later step.
            m_current = m_queue.front();
            m_queue.pop_front();
            m_polls = 0;
            // Runs with m_mutex held, so nothing called from here may come back to push or
            // queueSize on this thread: the mutex isn't recursive.
            m_current->prepareSender();
            return;
        }
    }
    if (m_setAside.empty()) return;
    m_current = std::move(m_setAside.front());
    m_setAside.pop_front();
    m_polls = 0;
}

bool ActionSyncService::sendSetAside() {
    bool progressed = false;
    for (auto it = m_setAside.begin(); it != m_setAside.end();) {
        try {
            // sendOnce stands first so that each action is polled even after another has
            // progressed; the other order would short-circuit past it.
            progressed = sendOnce(**it) || progressed;
            if (!(*it)->isSent()) {
                ++it;
                continue;
            }
        } catch (const std::exception& error) {
            logDropped(error);
        }
        it = m_setAside.erase(it);
    }
    return progressed;
}

std::chrono::milliseconds ActionSyncService::step() {
    takeNext();
    // takeNext falls back on the actions set aside, so no current action means that both lists
    // were empty.
    if (!m_current) return kIdleWait;

    const bool asideProgressed = sendSetAside();
    const bool progressed = sendOnce(*m_current) || asideProgressed;
    if (m_current->isSent()) {
        letGo();
        return std::chrono::milliseconds(0);
    }
    const auto pause = progressed ? std::chrono::milliseconds(0) : kBusyWait;

    if (queueSize() < 2 || !m_current->isSequenced()) return pause;
    const auto& sender = m_current->getSender();
    // With samples still unsent, five polls return the pause and the next, where ++m_polls reaches
    // 6, steps aside. Polls made while fewer than two actions wait aren't counted.
    if ((sender && sender->allSent()) || ++m_polls > kMaxPollsWhileOthersWait) {
        stepAside();
        return std::chrono::milliseconds(0);
    }
    return pause;
}

size_t ActionSyncService::queueSize() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

}  // namespace VLCore
