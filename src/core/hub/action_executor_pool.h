#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace VLCore {

namespace Log {
class Logger;
}

class ActionHub;
class ActionPipe;
class BaseAction;

// Runs the actions received from the other participants on one worker thread: the oldest
// action of each sender's pipe is prepared, executed pass after pass until it is done, then
// popped so that the sender's next action can start. Senders run side by side; the actions of
// one sender strictly one after the other.
class ActionExecutorPool {
public:
    // Nothing to execute.
    static constexpr std::chrono::milliseconds kIdleWait{100};
    // Actions wait but the pass applied nothing (a replay waiting for its next sample): short
    // enough to keep the 16 ms pace exact, long enough not to spin.
    static constexpr std::chrono::milliseconds kBusyWait{1};

    ActionExecutorPool();
    virtual ~ActionExecutorPool();

    ActionExecutorPool(const ActionExecutorPool&) = delete;
    ActionExecutorPool& operator=(const ActionExecutorPool&) = delete;

    // The pool listens to the hub's arrivals from now until it is bound elsewhere or destroyed.
    void bind(std::shared_ptr<ActionHub> hub);
    void start();
    // Ends the worker after its current pass and joins it; from the worker itself it raises
    // std::system_error.
    void stop();
    // The worker loop.
    void run();
    // One pass: execution, then bookkeeping under the hub's mutex. Returns how long to wait
    // before the next pass (zero: at once); an arrival in the hub ends the wait early.
    std::chrono::milliseconds pass();

    // The actions being executed, by sender key; worker thread only.
    const std::map<std::string, std::shared_ptr<BaseAction>>& executing() const {
        return m_executing;
    }

private:
    // Executes the entry's action once; an action that throws is marked to be dropped.
    void executeOne(const std::string& key, BaseAction& action, bool& applied);
    // Bookkeeping of one sender's pipe under the hub's lock: its finished action leaves, or its
    // oldest one is prepared to run.
    void tend(const std::string& key, ActionPipe& pipe, bool& changed, bool& pageWaits);
    bool pageShown() const;
    bool pageShowPending() const;
    // A page is taken up and has not run yet: the page shown is about to go.
    bool pageTakenUp() const;
    // Under the hub's lock: whether another sender, not awaiting a target itself, still has
    // actions that may place what an unprepared action of this sender acts on.
    bool othersPending(const std::string& key) const;
    void logDropped(const char* step, const std::exception& error);

    std::unique_ptr<std::thread> m_worker;
    std::atomic<bool> m_running{false};
    std::shared_ptr<ActionHub> m_hub;
    std::shared_ptr<Log::Logger> m_logger;
    std::map<std::string, std::shared_ptr<BaseAction>> m_executing;
    // Senders whose action threw in this pass: their action leaves in the bookkeeping.
    std::set<std::string> m_failed;
    // Senders whose oldest action found nothing to act on (a move of a widget, a stroke on a
    // widget, not placed here yet): it is prepared again once another action has finished, and
    // dropped when none that could place its target is left, or after kAwaitLimit finished.
    struct Awaiting {
        unsigned since = 0;  // finished actions at its first try
        unsigned tried = 0;  // and at its latest
    };
    static constexpr unsigned kAwaitLimit = 64;
    std::map<std::string, Awaiting> m_awaitingTarget;
    unsigned m_finished = 0;
    // Ends the worker's wait: an action arrived.
    void wake();

    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    // Guarded by m_wakeLock: an arrival since the worker last woke.
    bool m_arrived = false;
};

}  // namespace VLCore
