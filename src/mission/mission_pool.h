#pragma once

#include "mission/base_mission.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace velorin::mission {

// Runs posted missions in posting order on one worker thread, or on the thread that calls run()
// for a pool that is never started (the GL thread drives its pool that way).
class mission_pool {
public:
    // How long an idle worker waits before looking again; a post or stop wakes it earlier.
    static constexpr std::chrono::milliseconds kIdleWait{100};

    mission_pool();
    ~mission_pool();

    mission_pool(const mission_pool&) = delete;
    mission_pool& operator=(const mission_pool&) = delete;

    // Never waits for a running pass: missions are taken out of the queue before they run, so a
    // mission may even post to its own pool.
    void post(std::shared_ptr<base_mission> mission);
    void start();
    // Returns once the mission running now (if any) has finished.
    void stop();
    // With the pool not running: one pass over what is queued. On the worker: loops until stop.
    void run();
    void clear();

    bool is_running() const;

private:
    void runPass();

    std::list<std::shared_ptr<base_mission>> m_missions;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<std::thread> m_worker;
    bool m_running = false;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
};

}  // namespace velorin::mission
