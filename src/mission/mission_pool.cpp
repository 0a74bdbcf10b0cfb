/*
 * Queues missions under a mutex and runs them in batches outside it. post() appends and wakes the
 * worker, while run() alternates between a pass over the queue and a short wait. m_mutex guards
 * the queue, m_worker and m_running, so no mission executes while it is held.
 */
#include "mission/mission_pool.h"

#include "io/velorin_service.h"

#include <exception>

namespace velorin::mission {

mission_pool::mission_pool() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("mission");
}

mission_pool::~mission_pool() {
    stop();
}

void mission_pool::post(std::shared_ptr<base_mission> mission) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_missions.push_back(std::move(mission));
    }
    m_wake.notify_one();
}

void mission_pool::start() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A second start is ignored while a worker exists; stop() empties m_worker, so the pool can be
    // started again.
    if (m_worker) return;
    m_running = true;
    m_worker = std::make_unique<std::thread>([this] { run(); });
}

void mission_pool::stop() {
    std::unique_ptr<std::thread> worker;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running = false;
        // The thread is taken out under the lock but joined after it is released: run() needs the
        // mutex to see m_running, so joining while holding it would deadlock.
        worker = std::move(m_worker);
    }
    m_wake.notify_all();
    if (worker && worker->joinable()) worker->join();
}

void mission_pool::run() {
    for (;;) {
        runPass();
        std::unique_lock<std::mutex> lock(m_mutex);
        // In a pool that was never started this is false after the first pass, which makes run()
        // return instead of looping.
        if (!m_running) return;
        m_wake.wait_for(lock, kIdleWait, [this] { return !m_running || !m_missions.empty(); });
        if (!m_running) return;
    }
}

void mission_pool::runPass() {
    std::list<std::shared_ptr<base_mission>> batch;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Swapping empties the queue in one step. Missions posted during the pass wait for the
        // next one, and clear() no longer reaches those in this batch.
        batch.swap(m_missions);
    }
    for (const auto& mission : batch) {
        // A throwing mission is logged and the rest of the batch still runs; an exception leaving
        // the worker's thread function would end the process.
        try {
            mission->execute();
        } catch (const std::exception& error) {
            if (m_logger)
                m_logger->error("mission %s failed: %s\n", mission->get_id().str().c_str(),
                                error.what());
        } catch (...) {
            if (m_logger) m_logger->error("mission %s failed\n", mission->get_id().str().c_str());
        }
    }
}

void mission_pool::clear() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_missions.clear();
}

bool mission_pool::is_running() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_running;
}

}  // namespace velorin::mission
