#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace mardusk::velorin::service {

// Runs an attempt again and again on a thread of its own, each wait twice the one before (from
// the first delay up to the longest, which then repeats), until an attempt succeeds or the
// schedule is stopped. The caller never waits for an attempt under way: only the destructor
// joins the thread.
class retry_schedule {
public:
    // True when nothing is left to retry.
    using attempt = std::function<bool()>;

    retry_schedule(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    ~retry_schedule();
    retry_schedule(const retry_schedule&) = delete;
    retry_schedule& operator=(const retry_schedule&) = delete;

    // Retries `run` after the first delay; a schedule under way takes it over and starts its
    // delays again.
    void start(attempt run);
    // No further attempt; one under way still finishes.
    void stop();
    // Whether attempts are still to come: started, and neither succeeded nor stopped.
    bool active();

private:
    void retry();

    const std::chrono::milliseconds m_first;
    const std::chrono::milliseconds m_longest;
    std::mutex m_lock;
    std::condition_variable m_wake;
    attempt m_attempt;
    // Bumped by every start and stop: a wait that sees it change starts over or ends.
    unsigned m_generation = 0;
    bool m_running = false;
    std::thread m_thread;
};

}  // namespace mardusk::velorin::service
