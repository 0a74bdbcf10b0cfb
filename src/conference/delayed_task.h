#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velorin::conference {

// Runs one task after a delay, on a thread of its own that lives from the first schedule until
// the task is cancelled. A new schedule replaces a task that has not run yet.
//
// The task may let go of the last owner of this object: its thread then cancels from inside the
// task and ends by itself. What the thread uses lives in a block it holds, never in this object,
// so nothing it touches afterwards is gone.
class delayed_task {
public:
    delayed_task() = default;
    // Cancels; waits for a task that is running, unless it is the one destroying this. A task
    // that schedules again meanwhile starts nothing.
    ~delayed_task();
    delayed_task(const delayed_task&) = delete;
    delayed_task& operator=(const delayed_task&) = delete;

    void schedule(std::chrono::milliseconds delay, std::function<void()> task);
    // A task not run yet never runs; the thread ends.
    void cancel();

private:
    // Shared by this object and its thread; each thread has its own.
    struct pending {
        std::mutex lock;
        std::condition_variable wake;
        std::optional<std::chrono::steady_clock::time_point> due;
        std::function<void()> task;
        bool stop = false;
    };

    static void run(const std::shared_ptr<pending>& state);

    // Guards the thread and its block against schedules and cancels from several threads.
    std::mutex m_lock;
    std::shared_ptr<pending> m_state;
    std::thread m_thread;
    bool m_ended = false;
};

inline delayed_task::~delayed_task() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ended = true;
    }
    cancel();
}

inline void delayed_task::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_ended) return;
    if (!m_thread.joinable()) {
        m_state = std::make_shared<pending>();
        m_thread = std::thread(&delayed_task::run, m_state);
    }
    {
        std::lock_guard<std::mutex> due(m_state->lock);
        m_state->due = std::chrono::steady_clock::now() + delay;
        m_state->task = std::move(task);
    }
    m_state->wake.notify_all();
}

inline void delayed_task::cancel() {
    std::thread ending;
    std::shared_ptr<pending> state;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ending.swap(m_thread);
        state.swap(m_state);
    }
    if (!state) return;
    std::function<void()> dropped;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->stop = true;
        state->due.reset();
        // Let go outside the lock: the task's captures may own anything.
        dropped.swap(state->task);
    }
    state->wake.notify_all();
    dropped = nullptr;
    if (!ending.joinable()) return;
    if (ending.get_id() == std::this_thread::get_id())
        ending.detach();
    else
        ending.join();
}

inline void delayed_task::run(const std::shared_ptr<pending>& state) {
    std::unique_lock<std::mutex> hold(state->lock);
    while (!state->stop) {
        if (!state->due) {
            state->wake.wait(hold);
            continue;
        }
        if (state->wake.wait_until(hold, *state->due) != std::cv_status::timeout) continue;
        if (state->stop || !state->due || std::chrono::steady_clock::now() < *state->due) continue;
        state->due.reset();
        std::function<void()> task = std::move(state->task);
        state->task = nullptr;
        hold.unlock();
        if (task) task();
        // Its captures go before the lock is taken again, wherever they lead.
        task = nullptr;
        hold.lock();
    }
}

}  // namespace velorin::conference
