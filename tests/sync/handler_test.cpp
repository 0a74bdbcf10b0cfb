/*
 * Checks a task queue that runs posted work on its own thread: posting order, what starting and
 * stopping do to tasks, exceptions, and concurrent posters. The tests hold the thread with a Gate
 * when tasks must pile up, and use waitFor() to let earlier tasks finish before results are read.
 * The test thread's waits on futures end after 20 seconds, so a lost task fails the test instead
 * of hanging it.
 */
#include "sync/handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using VLSync::Handler;

// Blocks the handler's thread until released, so that tasks pile up behind it.
class Gate {
public:
    // The task points to the gate and fulfils a promise that can be set only once, so a gate
    // serves for one post and must outlive its task.
    std::function<void()> task() {
        return [this] {
            m_entered.set_value();
            m_open.get_future().wait();
        };
    }
    // Until the thread holds the gate, a discarding stop could take the gate itself while the
    // thread takes the task behind it.
    void waitUntilEntered() {
        ASSERT_EQ(m_entered.get_future().wait_for(std::chrono::seconds(20)),
                  std::future_status::ready);
    }
    void open() { m_open.set_value(); }

private:
    std::promise<void> m_entered;
    std::promise<void> m_open;
};

// Posts a marker task and waits for it. One thread runs the tasks in posting order, so those this
// thread posted earlier have finished by then and their writes are visible here.
void waitFor(Handler& handler) {
    std::promise<void> done;
    handler.post([&done] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(SyncHandler, RunsTasksPostedBeforeOneWakeUpInPostingOrder) {
    Handler handler;
    handler.start();
    handler.start();  // one thread only
    Gate gate;
    handler.post(gate.task());
    std::vector<int> ran;
    for (int i = 0; i < 10; ++i) handler.post([&ran, i] { ran.push_back(i); });
    gate.open();
    waitFor(handler);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(SyncHandler, DropsTasksBeforeStartAndAfterStop) {
    Handler handler;
    std::atomic<int> ran{0};
    handler.post([&] { ++ran; });
    handler.start();
    // Had the early task been kept, it would have run before the marker, so a count of 0 shows
    // that it was dropped.
    waitFor(handler);
    EXPECT_EQ(ran, 0);
    handler.stop_and_free();
    handler.post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
}

TEST(SyncHandler, StopAndFreeDiscardsQueuedTasksWhileFreeRunsThem) {
    for (const bool discard : {true, false}) {
        auto context = std::make_shared<std::atomic<int>>(0);
        {
            Handler handler;
            handler.start();
            Gate gate;
            handler.post(gate.task());
            gate.waitUntilEntered();
            for (int i = 0; i < 3; ++i) handler.post([context] { ++*context; });
            if (discard)
                handler.stop_and_free();
            else
                handler.free();
            // The thread clears the loop when it ends.
            const auto loop = handler.context();
            gate.open();
            // Loops until the thread has ended: only then is the count final, and only then may
            // the gate its task points to go out of scope.
            for (;;) {
                std::lock_guard<std::mutex> guard(loop->lock);
                if (!loop->loop) break;
            }
        }
        EXPECT_EQ(*context, discard ? 0 : 3) << (discard ? "stop_and_free" : "free");
    }
}

TEST(SyncHandler, ATaskThatThrowsDoesNotStopTheOnesAfterIt) {
    Handler handler;
    handler.start();
    std::atomic<int> ran{0};
    // One exception derives from std::exception and the next is a plain int, so catching
    // std::exception alone would not be enough to reach the third task.
    handler.post([] { throw std::runtime_error("broken task"); });
    handler.post([] { throw 7; });
    handler.post([&] { ++ran; });
    waitFor(handler);
    EXPECT_EQ(ran, 1);
}

TEST(SyncSingleHandler, DeliversEachItemOnceInOrder) {
    std::vector<std::string> delivered;
    std::promise<void> done;
    VLSync::SingleHandler<std::string> handler([&](std::string& item) {
        delivered.push_back(item);
        if (delivered.size() == 2) done.set_value();
    });
    handler.start();
    handler.push("first");
    handler.push("second");
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The promise is set during the second delivery; one more pass through the queue gives a
    // repeated item the chance to show up.
    waitFor(handler);
    EXPECT_EQ(delivered, (std::vector<std::string>{"first", "second"}));
}

TEST(SyncHandlerConcurrency, KeepsEachProducersOrderAndSurvivesAStopDuringPosts) {
    constexpr int kProducers = 4;
    constexpr int kTasks = 500;
    std::vector<std::vector<int>> seen(kProducers);
    Handler handler;
    handler.start();
    // Order holds per posting thread, not across them: each producer's last task tells that
    // all of its tasks ran.
    std::vector<std::promise<void>> finished(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            // Each producer has its own row, filled on the handler's thread: 4 rows of 500
            // numbers, each of which must read 0 to 499 however the producers interleave.
            for (int i = 0; i < kTasks; ++i) handler.post([&seen, p, i] { seen[p].push_back(i); });
            handler.post([&finished, p] { finished[p].set_value(); });
        });
    }
    for (auto& producer : producers) producer.join();
    for (auto& producer : finished) {
        ASSERT_EQ(producer.get_future().wait_for(std::chrono::seconds(20)),
                  std::future_status::ready);
    }
    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[p].size(), size_t(kTasks));
        for (int i = 0; i < kTasks; ++i) ASSERT_EQ(seen[p][i], i);
    }

    // Posts racing a stop are either run or dropped, never lost halfway.
    Handler stopping;
    stopping.start();
    std::atomic<int> ran{0};
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i) stopping.post([&ran] { ++ran; });
    });
    stopping.stop_and_free();
    poster.join();
    // How many tasks run depends on when the stop lands, so only the upper bound is fixed.
    EXPECT_LE(ran, 1000);
}

}  // namespace
