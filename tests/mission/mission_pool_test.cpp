/*
 * Exercises mission_pool in its two ways of working: never started, where run() has finished the
 * queued missions when it returns, and started, where a worker runs them in the background.
 * Lambdas are wrapped as missions and posted, and their effects show what ran and in which order.
 * After run() the results are read directly; with a worker they are passed through a mutex,
 * promises and timed waits.
 */
#include "mission/mission_pool.h"

#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <vector>

using velorin::mission::base_mission;
using velorin::mission::mission_pool;

namespace {

class LambdaMission : public base_mission {
public:
    explicit LambdaMission(std::function<void()> body) : m_body(std::move(body)) {}
    ~LambdaMission() override = default;
    void execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

std::shared_ptr<LambdaMission> mission(std::function<void()> body) {
    return std::make_shared<LambdaMission>(std::move(body));
}

}  // namespace

class MissionPoolTest : public VLTest::EngineFixture {};

TEST_F(MissionPoolTest, RunOnAPoolNeverStartedRunsOnePassInOrder) {
    mission_pool pool;
    std::vector<int> order;
    // The index is captured by value because the body runs only in run(), after the loop variable
    // is gone.
    for (int i = 0; i < 3; ++i) pool.post(mission([&order, i] { order.push_back(i); }));
    pool.run();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    pool.run();  // nothing queued: returns at once
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(MissionPoolTest, ThrowingMissionIsLoggedAndTheNextOnesStillRun) {
    mission_pool pool;
    int ran = 0;
    auto failing = mission([] { throw std::runtime_error("disk full"); });
    failing->set_id(VLCore::Guid("11111111222233334444555555555555"));
    pool.post(failing);
    // An int is no std::exception, so this mission has no what() text and is survived only if the
    // pool handles other thrown types as well.
    pool.post(mission([] { throw 7; }));
    pool.post(mission([&ran] { ++ran; }));
    pool.run();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(logged("mission 11111111-2222-3333-4444-555555555555 failed: disk full"));
}

TEST_F(MissionPoolTest, StatusChangesReachTheCallback) {
    auto job = mission([] {});
    job->set_id(VLCore::newGuid());
    std::vector<int> statuses;
    job->set_status_callback([&](VLCore::Guid& id, int status, base_mission* source) {
        EXPECT_EQ(id, job->get_id());
        EXPECT_EQ(source, job.get());
        statuses.push_back(status);
    });
    EXPECT_EQ(job->get_status(), 0);
    job->set_status(2);
    job->set_status(3);
    EXPECT_EQ(statuses, (std::vector<int>{2, 3}));
    EXPECT_EQ(job->get_status(), 3);
}

TEST_F(MissionPoolTest, MissionCanPostToItsOwnPool) {
    mission_pool pool;
    bool followUpRan = false;
    // A pass takes only what was queued when it began, so the follow-up posted from inside the
    // mission waits for the second run().
    pool.post(mission([&] { pool.post(mission([&] { followUpRan = true; })); }));
    pool.run();
    EXPECT_FALSE(followUpRan);
    pool.run();
    EXPECT_TRUE(followUpRan);
}

TEST_F(MissionPoolTest, MissionConcurrencyWorkerRunsInOrderAndStopsPromptly) {
    mission_pool pool;
    pool.start();
    std::mutex lock;
    std::vector<int> order;
    std::promise<void> done;
    for (int i = 0; i < 50; ++i) {
        pool.post(mission([&, i] {
            std::lock_guard<std::mutex> guard(lock);
            order.push_back(i);
            if (i == 49) done.set_value();
        }));
    }
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    {
        // The last mission sets done while it still holds the lock, so taking the lock here also
        // waits for that mission to let go of it.
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(order[i], i);
    }
    // The worker idles in a wait that stop interrupts: no full idle period is waited out.
    const auto before = std::chrono::steady_clock::now();
    pool.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(pool.is_running());
}

TEST_F(MissionPoolTest, MissionConcurrencyPostDoesNotWaitForARunningPass) {
    mission_pool pool;
    pool.start();
    std::promise<void> started;
    std::promise<void> release;
    // A shared_future can be copied into the lambda; a plain future is move-only, and
    // std::function would not accept a lambda holding one.
    auto released = release.get_future().share();
    pool.post(mission([&started, released] {
        started.set_value();
        released.wait();
    }));
    started.get_future().wait();
    // The worker is inside a mission; posting from here must still return.
    std::promise<void> secondRan;
    // Posting from another thread lets a blocked post show up as a failed timed wait below; the
    // release after that wait then lets the worker go on in either case.
    auto posted =
        std::async(std::launch::async, [&] { pool.post(mission([&] { secondRan.set_value(); })); });
    EXPECT_EQ(posted.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    release.set_value();
    EXPECT_EQ(secondRan.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    pool.stop();
}
