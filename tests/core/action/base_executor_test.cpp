/*
 * Checks the state and the replay timing that executors share. A hand-moved clock replaces real
 * time, so the cases can step to the exact millisecond at which a sample falls due. startClock()
 * ties a sample time to the current moment, and isDue() then compares later samples with the time
 * elapsed, carrying the latest sample time from call to call. Other cases check when a pending
 * stroke counts as stalled and how a target is looked up on the page being shown.
 */
#include "core/action/base_executor.h"
#include "core/action/drawing_action.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stylus_point.h"
#include "core/hub/channel_board.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace VLCore;
using DataModel::StylusPoint;

namespace {

// Supplies the one override needed to create an executor, leaving the shared behaviour to be
// tested by itself.
class PlainExecutor : public BaseExecutor {
public:
    bool execute() override { return true; }
};

// Takes its executor from the test, which keeps its own pointer and can change the state while
// asking the action about it.
class ExecutedAction : public BaseAction {
public:
    explicit ExecutedAction(std::shared_ptr<BaseExecutor> executor) {
        setExecutor(std::move(executor));
    }
};

// A wall clock the test moves by hand.
struct ManualClock {
    int64_t now = 5000000;
    TickClock source() {
        // The function refers back to this object, so the clock has to outlive the executor and
        // stay where it is. Time is kept in milliseconds and handed out in ticks.
        return [this] { return now * kTicksPerMillisecond; };
    }
};

}  // namespace

TEST(BaseExecutors, FinishedAndCancelledBothCountAsExecuted) {
    const auto executor = std::make_shared<PlainExecutor>();
    ExecutedAction action(executor);
    EXPECT_EQ(executor->getState(), kExecutorPending);
    EXPECT_FALSE(action.isExecuted());
    executor->finish();
    EXPECT_EQ(executor->getState(), kExecutorFinished);
    EXPECT_TRUE(action.isExecuted());
    // Cancelling is possible after finishing and replaces the state.
    executor->cancel();
    EXPECT_EQ(executor->getState(), kExecutorCancelled);
    EXPECT_TRUE(action.isExecuted());
    // isExecuted() looks at the current state only, so going back to executing makes it false
    // again.
    executor->setState(kExecutorExecuting);
    EXPECT_FALSE(action.isExecuted());
    EXPECT_TRUE(ExecutedAction(nullptr).isExecuted()) << "nothing to execute";
}

TEST(BaseExecutors, SamplesFallDueAtTheirRecordedPaceWithSixteenMillisecondsToSpare) {
    ManualClock clock;
    PlainExecutor executor;
    executor.setClock(clock.source());
    EXPECT_GT(executor.elapsed(), 0) << "counted from 1970 until the clock starts";
    EXPECT_EQ(executor.elapsed(), clock.now);

    executor.startClock(1000);
    EXPECT_EQ(executor.elapsed(), 0);
    EXPECT_TRUE(executor.isDue(1000));
    // The allowance is inclusive: with nothing elapsed, an offset of 16 is due and 17 is not.
    EXPECT_TRUE(executor.isDue(1016));
    EXPECT_FALSE(executor.isDue(1017));
    clock.now += 1;
    EXPECT_TRUE(executor.isDue(1017));
    EXPECT_FALSE(executor.isDue(1018));
    // The clock has now moved 1 + 83 = 84 ms, and 84 + 16 reaches the offset of 100 exactly.
    clock.now += 83;
    EXPECT_EQ(executor.elapsed(), 84);
    EXPECT_TRUE(executor.isDue(1100));
}

// Sample times are the sender's word: whatever they say, the replay waits at most half a second
// per sample and never overflows (UBSan would stop the test).
TEST(BaseExecutors, EachPauseCountsAsAtMostHalfASecondAndTimesGoingBackAsNone) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // wait is the pause after limiting it to 0 to 500. The extreme rows have differences that do
    // not fit in 64 bits, such as kMax minus -1, so the limit has to be applied without a plain
    // subtraction.
    const struct {
        int64_t start;
        int64_t sample;
        int64_t wait;
    } cases[] = {
        {1000, 1400, 400},
        {1000, 1500, 500},
        {1000, 1000 + 1000000000000, 500},
        {1000, 999, 0},
        {1000, 1000 - 1000000000000, 0},
        {kMin, kMax, 500},
        {kMax, kMin, 0},
        {-1, kMax, 500},
        {kMax - 1, kMax, 1},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        PlainExecutor executor;
        executor.setClock(clock.source());
        executor.startClock(c.start);
        // Stops one millisecond short of the due time: a wait of 400 moves the clock by 400 - 16 -
        // 1 = 383, and the step below makes it 384. For waits within the allowance the result
        // would be negative, so it is held at zero and the "not yet" check is skipped.
        clock.now += std::max<int64_t>(c.wait - BaseExecutor::kLookahead - 1, 0);
        if (c.wait > BaseExecutor::kLookahead)
            EXPECT_FALSE(executor.isDue(c.sample)) << c.start << " to " << c.sample;
        clock.now += 1;
        EXPECT_TRUE(executor.isDue(c.sample)) << c.start << " to " << c.sample;
    }
}

TEST(BaseExecutors, ASampleThatGoesBackLeavesTheNextMeasuredFromTheLatestTime) {
    ManualClock clock;
    PlainExecutor executor;
    executor.setClock(clock.source());
    executor.startClock(1000);
    clock.now += 400 - BaseExecutor::kLookahead;
    EXPECT_TRUE(executor.isDue(1400));
    EXPECT_TRUE(executor.isDue(1200)) << "back in time: at once";
    // The accepted pauses add up to 400 + 0 + 100 = 500. With 384 ms elapsed plus 16 to spare only
    // 400 is covered, and the further 100 ms closes the gap.
    EXPECT_FALSE(executor.isDue(1500)) << "100 ms after 1400, not 300 after 1200";
    clock.now += 100;
    EXPECT_TRUE(executor.isDue(1500));
}

TEST(BaseExecutors, AFirstSampleAheadOfOurClockIsDueAtOnceAndStartsIt) {
    ManualClock clock;
    PlainExecutor executor;
    executor.setClock(clock.source());
    // No startClock() came before this, so the question itself starts the clock at this sample.
    // Waiting for the sender's time instead would hold the stroke back for years.
    EXPECT_TRUE(executor.isDue(clock.now + 1000000000000));
    EXPECT_TRUE(executor.isClockStarted());
    EXPECT_EQ(executor.elapsed(), 0);
    EXPECT_FALSE(executor.isDue(clock.now + 1000000000000 + 100));
}

TEST(BaseExecutors, StalledWhenPendingLongerThanTheReplayPlusOneSecond) {
    // replay is the pause after limiting, so the jump of 1000000000000 counts as 500 and the step
    // back as 0. In the first row the stroke may stay pending for 400 + 1000 ms and counts as
    // stalled one millisecond later.
    const struct {
        int64_t lastSample;
        int64_t replay;
    } cases[] = {{1400, 400}, {1000 + 1000000000000, 500}, {500, 0}};
    for (const auto& c : cases) {
        ManualClock clock;
        const auto stroke = std::make_shared<DrawingAction>();
        stroke->appendSample(SequenceData<StylusPoint>(0, StylusPoint(), 1000));
        stroke->appendSample(SequenceData<StylusPoint>(1, StylusPoint(), c.lastSample));
        const auto& executor = stroke->getExecutor();
        executor->setClock(clock.source());
        EXPECT_TRUE(stroke->isStalled()) << "a clock never started counts from 1970";
        executor->startClock(1000);
        clock.now += c.replay + 1000;
        EXPECT_FALSE(stroke->isStalled()) << c.lastSample;
        clock.now += 1;
        EXPECT_TRUE(stroke->isStalled()) << c.lastSample;
        // A whole gesture only waits for its pacing: overdue, it is not dropped.
        stroke->appendSample(SequenceData<StylusPoint>(2, StylusPoint(), c.lastSample));
        EXPECT_FALSE(stroke->isStalled()) << c.lastSample;
        for (int state : {kExecutorExecuting, kExecutorFinished, kExecutorCancelled}) {
            executor->setState(state);
            EXPECT_FALSE(stroke->isStalled()) << state;
        }
    }
}

class BaseExecutorTargets : public VLTest::EngineFixture {};

TEST_F(BaseExecutorTargets, FindTargetLooksOnTheShownPage) {
    PlainExecutor executor;
    const auto page = std::make_shared<DataModel::Page>();
    page->setId(newGuid());
    const auto widget = std::make_shared<DataModel::ImageWidget>();
    widget->setId(newGuid());
    page->addWidget(widget);
    // The page exists but is not shown, so even its own id finds nothing.
    EXPECT_FALSE(executor.findTarget(page->getId())) << "no page shown";

    getChannelBoard()->setCurrentPage(page);
    EXPECT_EQ(executor.findTarget(page->getId()), page);
    EXPECT_EQ(executor.findTarget(widget->getId()), widget);
    EXPECT_FALSE(executor.findTarget(newGuid()));
    // The board is shared between tests, so the page is taken off it again.
    getChannelBoard()->setCurrentPage(nullptr);
}
