/*
 * Keeps at most one worker thread, which waits, runs the stored attempt and waits again with
 * growing pauses. start and stop change the shared attempt and generation under the lock and wake
 * the worker, which compares generations to learn that its wait or its attempt is out of date. The
 * attempt runs without the lock, so it may itself call start or stop.
 */
#include "service/retry_schedule.h"

#include <algorithm>

namespace mardusk::velorin::service {

retry_schedule::retry_schedule(std::chrono::milliseconds first, std::chrono::milliseconds longest)
    : m_first(first), m_longest(longest) {}

retry_schedule::~retry_schedule() {
    stop();
    if (m_thread.joinable()) m_thread.join();
}

void retry_schedule::start(attempt run) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_attempt = std::move(run);
    ++m_generation;
    if (m_running) {
        m_wake.notify_all();
        return;
    }
    // A finished run's thread has only its return left.
    if (m_thread.joinable()) m_thread.join();
    // Set before the thread exists and cleared under the lock as the loop's last step, so start
    // either hands over to a live loop or makes a new one.
    m_running = true;
    m_thread = std::thread([this] { retry(); });
}

void retry_schedule::stop() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_attempt = nullptr;
    ++m_generation;
    m_wake.notify_all();
}

bool retry_schedule::active() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_attempt != nullptr;
}

void retry_schedule::retry() {
    std::unique_lock<std::mutex> hold(m_lock);
    std::chrono::milliseconds delay = m_first;
    while (m_attempt) {
        const unsigned generation = m_generation;
        if (m_wake.wait_for(hold, delay, [&] { return m_generation != generation; })) {
            // Started again: from the first delay; stopped: the loop ends.
            delay = m_first;
            continue;
        }
        // Copied because start or stop may replace m_attempt while the lock is released.
        const attempt run = m_attempt;
        hold.unlock();
        const bool done = run();
        hold.lock();
        if (m_generation != generation) {
            // Started again during the attempt (or stopped): the new schedule goes on.
            delay = m_first;
        } else if (done) {
            m_attempt = nullptr;
        } else {
            // With a first delay of 1 s and a longest of 5 s the waits are 1, 2, 4, 5, 5 s.
            delay = std::min(delay * 2, m_longest);
        }
    }
    m_running = false;
}

}  // namespace mardusk::velorin::service
