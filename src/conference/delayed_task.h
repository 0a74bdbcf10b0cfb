#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace velorin::conference {

// Runs one task after a delay, on a thread of its own that lives from the first schedule until
// the task is cancelled. A new schedule replaces a task that has not run yet.
class delayed_task {
public:
    delayed_task() = default;
    // Cancels; waits for a task that is running, unless it is the one destroying this.
    ~delayed_task();
    delayed_task(const delayed_task&) = delete;
    delayed_task& operator=(const delayed_task&) = delete;

    void schedule(std::chrono::milliseconds delay, std::function<void()> task);
    // A task not run yet never runs; the thread ends.
    void cancel();

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<std::chrono::steady_clock::time_point> m_due;
    std::function<void()> m_task;
    bool m_stop = false;
    std::thread m_thread;
};

inline delayed_task::~delayed_task() {
    cancel();
}

inline void delayed_task::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_due = std::chrono::steady_clock::now() + delay;
    m_task = std::move(task);
    if (!m_thread.joinable()) {
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

inline void delayed_task::cancel() {
    std::thread ending;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
        m_due.reset();
        m_task = nullptr;
        ending.swap(m_thread);
    }
    m_wake.notify_all();
    if (!ending.joinable()) return;
    if (ending.get_id() == std::this_thread::get_id())
        ending.detach();
    else
        ending.join();
}

inline void delayed_task::run() {
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stop) {
        if (!m_due) {
            m_wake.wait(hold);
            continue;
        }
        if (m_wake.wait_until(hold, *m_due) != std::cv_status::timeout) continue;
        if (m_stop || !m_due || std::chrono::steady_clock::now() < *m_due) continue;
        m_due.reset();
        std::function<void()> task = std::move(m_task);
        m_task = nullptr;
        hold.unlock();
        if (task) task();
        hold.lock();
    }
}

}  // namespace velorin::conference
