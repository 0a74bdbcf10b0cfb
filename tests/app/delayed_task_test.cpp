#include "conference/delayed_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

using velorin::conference::delayed_task;
using namespace std::chrono_literals;

namespace {

// Generous: the suite runs loaded, under sanitizers.
constexpr auto kPatience = 20s;

// What owns a retry, as the conference controller does: the task reaches it weakly, and its
// destructor cancels before its own members go.
struct RetryOwner {
    ~RetryOwner() { retry.cancel(); }
    // First: the allocator writes into the first bytes of freed memory, which would turn a lock
    // taken there afterwards into a silent hang instead of a report.
    std::atomic<int> runs{0};
    delayed_task retry;
};

}  // namespace

TEST(DelayedTaskConcurrency, RunsTheLastScheduleOnceAndNothingAfterACancel) {
    delayed_task task;
    std::atomic<int> first{0}, second{0};
    std::promise<void> ran;
    constexpr auto kFirstDelay = 200ms;
    const auto replacing = std::chrono::steady_clock::now();
    task.schedule(kFirstDelay, [&] { ++first; });
    task.schedule(kFirstDelay + 50ms, [&] {
        ++second;
        ran.set_value();
    });
    // On a stalled machine the first may have come due before it was replaced, and rightly ran.
    const bool replacedInTime = std::chrono::steady_clock::now() - replacing < kFirstDelay;
    ASSERT_EQ(ran.get_future().wait_for(kPatience), std::future_status::ready);
    if (replacedInTime) EXPECT_EQ(first, 0) << "a replaced task ran";
    EXPECT_EQ(second, 1);

    std::atomic<bool> cancelledRan{false};
    task.schedule(50ms, [&] { cancelledRan = true; });
    task.cancel();
    // A cancel ends the thread: a task it dropped can no longer run when this returns.
    EXPECT_FALSE(cancelledRan);

    // Scheduled again after the cancel, it runs again.
    std::promise<void> again;
    task.schedule(1ms, [&] { again.set_value(); });
    EXPECT_EQ(again.get_future().wait_for(kPatience), std::future_status::ready);
}

// The last owner lets go inside the task: the owner and its retry are destroyed on the retry's
// own thread, which then must touch nothing of them (AddressSanitizer reports any such read).
TEST(DelayedTaskConcurrency, TheLastOwnerLettingGoInsideItsTaskEndsCleanly) {
    for (const bool rescheduleFirst : {false, true}) {
        // Not make_shared: the owner's memory goes with its last owner, not with its last weak
        // reference, so that a touch afterwards is seen.
        std::shared_ptr<RetryOwner> owner(new RetryOwner);
        std::weak_ptr<RetryOwner> weak = owner;
        std::promise<void> holding, released;
        std::shared_future<void> releasedFuture = released.get_future();
        std::atomic<bool> gone{false};
        owner->retry.schedule(1ms, [weak, &holding, releasedFuture, &gone, rescheduleFirst] {
            auto alive = weak.lock();
            if (!alive) return;
            ++alive->runs;
            // A retry that fails schedules the next one before it lets go.
            if (rescheduleFirst) alive->retry.schedule(1h, [] {});
            holding.set_value();
            releasedFuture.wait();
            alive.reset();
            gone = weak.expired();
        });
        ASSERT_EQ(holding.get_future().wait_for(kPatience), std::future_status::ready);
        owner.reset();
        released.set_value();
        EXPECT_TRUE([&] {
            const auto until = std::chrono::steady_clock::now() + kPatience;
            while (!gone && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            return gone.load();
        }()) << "rescheduled first: "
             << rescheduleFirst;
    }
}

// Owners come and go from several threads while their tasks run and reschedule themselves.
TEST(DelayedTaskConcurrency, OwnersDroppedWhileTheirTasksRescheduleEndCleanly) {
    constexpr int kOwners = 16;
    std::atomic<int> total{0};
    std::vector<std::thread> droppers;
    for (int i = 0; i < kOwners; ++i) {
        droppers.emplace_back([i, &total] {
            std::shared_ptr<RetryOwner> owner(new RetryOwner);
            std::weak_ptr<RetryOwner> weak = owner;
            std::function<void()> step;
            step = [weak, &total] {
                auto alive = weak.lock();
                if (!alive) return;
                ++total;
                if (++alive->runs < 5) {
                    std::weak_ptr<RetryOwner> again = alive;
                    alive->retry.schedule(1ms, [again, &total] {
                        if (auto next = again.lock()) {
                            ++total;
                            ++next->runs;
                        }
                    });
                }
            };
            owner->retry.schedule(std::chrono::milliseconds(i % 3), step);
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 4));
            owner.reset();
        });
    }
    for (auto& dropper : droppers) dropper.join();
    SUCCEED() << total << " tasks ran";
}
