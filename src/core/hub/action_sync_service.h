#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace VLCore {

class BaseAction;

// Sends the actions made on this board, one at a time in push order, on a worker thread of its
// own. A sequenced action keeps collecting samples while it is polled, so a stroke goes out in
// batches while it is drawn. A gesture in progress with two or more actions waiting behind it
// steps aside for them and is polled alongside until its last sample has left: no stroke is
// ever cut short on the other boards.
class ActionSyncService {
public:
    // Polls of a sequenced action with unsent samples while two or more actions wait behind it;
    // past this it steps aside so one long gesture can't hold the board's other operations back.
    static constexpr int kMaxPollsWhileOthersWait = 5;
    // Idle: nothing to send.
    static constexpr std::chrono::milliseconds kIdleWait{100};
    // Busy: an action is being sent, but the last poll had nothing to send (a stroke waiting for
    // its next batch of samples). Short enough to keep the drawing's pace, long enough not to spin.
    static constexpr std::chrono::milliseconds kBusyWait{1};

    ActionSyncService() = default;
    virtual ~ActionSyncService();

    ActionSyncService(const ActionSyncService&) = delete;
    ActionSyncService& operator=(const ActionSyncService&) = delete;

    // Always true: the queue has no bound.
    bool push(std::shared_ptr<BaseAction> action);
    void start();
    // Ends the worker after its current step and joins it.
    void stop();
    // The worker loop: steps until stopped, waiting as each step asks.
    void run();
    // One step of the loop; returns how long to wait before the next one (zero: at once).
    std::chrono::milliseconds step();

    size_t queueSize() const;
    // Gestures in progress that stepped aside for the actions queued behind them.
    size_t setAsideCount() const { return m_setAside.size(); }

private:
    // The oldest queued action, else the oldest one set aside, unless one is current.
    void takeNext();
    // Polls the actions set aside, drops those that are sent; true when a message left.
    bool sendSetAside();
    void letGo();
    void stepAside();

    std::deque<std::shared_ptr<BaseAction>> m_queue;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<std::thread> m_worker;
    std::atomic<bool> m_running{true};
    // Owned by the worker: the action being sent, how often it was polled while others wait, and
    // the gestures still running that made way for others.
    std::shared_ptr<BaseAction> m_current;
    int m_polls = 0;
    std::deque<std::shared_ptr<BaseAction>> m_setAside;
};

}  // namespace VLCore
