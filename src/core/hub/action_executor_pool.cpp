#include "core/hub/action_executor_pool.h"

#include "core/action/base_action.h"
#include "core/action/base_executor.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "io/app_notify.h"
#include "io/velorin_service.h"

namespace VLCore {
namespace {

// What an executor has done so far, to tell a pass that applied something from one that only
// looked (a replay whose next sample is not due, an action waiting for its page).
struct Progress {
    unsigned applied = 0;
    bool done = false;

    static Progress of(BaseAction& action) {
        const auto& executor = action.getExecutor();
        return {executor ? executor->getAppliedCount() : 0u, action.isExecuted()};
    }
    bool operator!=(const Progress& other) const {
        return applied != other.applied || done != other.done;
    }
};

}  // namespace

ActionExecutorPool::ActionExecutorPool() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("default");
}

ActionExecutorPool::~ActionExecutorPool() {
    if (m_worker) stop();
    bind(nullptr);
}

void ActionExecutorPool::bind(std::shared_ptr<ActionHub> hub) {
    if (m_hub) m_hub->setArrivalListener(nullptr);
    m_hub = std::move(hub);
    if (m_hub) m_hub->setArrivalListener([this] { wake(); });
}

void ActionExecutorPool::wake() {
    {
        std::lock_guard<std::mutex> lock(m_wakeLock);
        m_arrived = true;
    }
    m_wake.notify_all();
}

void ActionExecutorPool::start() {
    m_running = true;
    m_worker = std::make_unique<std::thread>(&ActionExecutorPool::run, this);
}

void ActionExecutorPool::stop() {
    {
        std::lock_guard<std::mutex> lock(m_wakeLock);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_worker && m_worker->joinable()) m_worker->join();
    m_worker.reset();
}

void ActionExecutorPool::run() {
    if (m_logger) m_logger->info("action executor thread started\n");
    do {
        const auto wait = pass();
        if (wait.count() == 0) continue;
        std::unique_lock<std::mutex> lock(m_wakeLock);
        m_wake.wait_for(lock, wait, [this] { return !m_running || m_arrived; });
        m_arrived = false;
    } while (m_running);
}

bool ActionExecutorPool::pageShown() const {
    const auto board = getChannelBoard();
    return board && board->isCurrentPageShown();
}

bool ActionExecutorPool::pageShowPending() const {
    const auto board = getChannelBoard();
    return board && board->isPageShowPending();
}

bool ActionExecutorPool::pageTakenUp() const {
    for (const auto& [key, action] : m_executing)
        if (action->getPacketType() == kPacketPage && !action->isExecuted()) return true;
    return false;
}

bool ActionExecutorPool::othersPending(const std::string& key) const {
    // A sender that awaits a target itself places nothing until another one does: waiting for
    // it would leave senders that all await waiting for one another for ever.
    for (const auto& [other, pipe] : m_hub->pipes())
        if (other != key && pipe->size() > 0 && !m_awaitingTarget.count(other)) return true;
    return false;
}

void ActionExecutorPool::logDropped(const char* step, const std::exception& error) {
    if (m_logger) m_logger->rejected(step, "remote action dropped at %s: %s\n", step, error.what());
}

void ActionExecutorPool::executeOne(const std::string& key, BaseAction& action, bool& applied) {
    try {
        if (action.needsPage() && !pageShown()) return;
        if (action.isExecuted()) return;
        const Progress before = Progress::of(action);
        action.execute();
        if (!action.isSequenced()) {
            const std::string notice = action.description();
            if (!notice.empty()) notify_toast(notice);
        }
        if (Progress::of(action) != before) applied = true;
    } catch (const std::exception& error) {
        logDropped("execute", error);
        m_failed.insert(key);
    }
}

void ActionExecutorPool::tend(const std::string& key, ActionPipe& pipe, bool& changed,
                              bool& pageWaits) {
    const auto oldest = pipe.front();
    const auto entry = m_executing.find(key);
    if (entry != m_executing.end()) {
        const bool done = m_failed.count(key) || entry->second != oldest || oldest->isExecuted() ||
                          (pipe.size() > 1 && oldest->isStalled());
        if (!done) return;
        if (entry->second == oldest && !oldest->isExecuted() && !m_failed.count(key) && m_logger)
            m_logger->warning("remote action %s dropped as stalled\n",
                              oldest->getId().str().c_str());
        if (entry->second == oldest) pipe.pop();
        m_executing.erase(entry);
        ++m_finished;
        changed = true;
    } else if (oldest) {
        // Bound now, it would act on the view of the page being replaced, or of the page taken
        // up in this pass, which it followed.
        if (oldest->needsPage() && (!pageShown() || pageTakenUp())) return;
        // The next page waits for the one being shown; the pipe keeps only the last
        // one meanwhile, so a flood of pages costs one page view per frame.
        if (oldest->getPacketType() == kPacketPage && pageShowPending()) {
            pageWaits = true;
            return;
        }
        // What the others were doing when it last tried has not placed its target yet.
        const auto awaiting = m_awaitingTarget.find(key);
        if (awaiting != m_awaitingTarget.end() && awaiting->second.tried == m_finished &&
            othersPending(key))
            return;
        bool prepared = false, broken = false;
        try {
            prepared = oldest->prepareExecutor();
        } catch (const std::exception& error) {
            logDropped("prepare", error);
            broken = true;
        }
        if (prepared) {
            m_executing.emplace(key, oldest);
            m_awaitingTarget.erase(key);
            changed = true;
        } else if (!broken && othersPending(key) &&
                   (awaiting == m_awaitingTarget.end() ||
                    m_finished - awaiting->second.since < kAwaitLimit)) {
            // Senders run side by side: the action that places the target may still
            // wait in another sender's pipe, although it was relayed first.
            if (awaiting == m_awaitingTarget.end())
                m_awaitingTarget[key] = {m_finished, m_finished};
            else
                awaiting->second.tried = m_finished;
        } else {
            if (!broken && m_logger)
                m_logger->rejected(
                    "missing target", "remote action %s dropped: its target %s is not there\n",
                    oldest->getId().str().c_str(), oldest->getTargetId().str().c_str());
            pipe.pop();
            m_awaitingTarget.erase(key);
            changed = true;
        }
    }
}

std::chrono::milliseconds ActionExecutorPool::pass() {
    bool applied = false;
    m_failed.clear();
    for (const auto& [key, action] : m_executing) executeOne(key, *action, applied);

    bool changed = false;
    bool pageWaits = false;
    if (m_hub) {
        std::lock_guard<ActionHub> lock(*m_hub);
        auto& pipes = m_hub->pipes();
        for (auto next = pipes.begin(); next != pipes.end();) {
            const std::string& key = next->first;
            ActionPipe& pipe = *next->second;
            tend(key, pipe, changed, pageWaits);
            const auto running = m_executing.find(key);
            // The pace is for an action that arrived alone: behind a backlog it would never
            // catch up, however fast the board runs.
            if (running != m_executing.end() && pipe.size() > 1 && running->second->getExecutor())
                running->second->getExecutor()->catchUp();
            // A sender who left costs nothing: its pipe is made again by its next action.
            if (pipe.size() == 0 && running == m_executing.end()) {
                m_awaitingTarget.erase(key);
                next = pipes.erase(next);
            } else {
                ++next;
            }
        }
    }
    // A sender's next action starts at once: a backlog drains as fast as its replays run.
    if (changed) return std::chrono::milliseconds(0);
    if (m_executing.empty()) return pageWaits ? kBusyWait : kIdleWait;
    return applied ? std::chrono::milliseconds(0) : kBusyWait;
}

}  // namespace VLCore
