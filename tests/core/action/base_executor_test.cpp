#include "core/action/base_executor.h"
#include "core/action/drawing_action.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stylus_point.h"
#include "core/hub/channel_board.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using DataModel::StylusPoint;

namespace {

class PlainExecutor : public BaseExecutor {
public:
    bool execute() override { return true; }
};

class PlainAction : public BaseAction {
public:
    explicit PlainAction(std::shared_ptr<BaseExecutor> executor) { setExecutor(std::move(executor)); }
};

// A wall clock the test moves by hand.
struct ManualClock {
    int64_t now = 5000000;
    TickClock source() {
        return [this] { return now * kTicksPerMillisecond; };
    }
};

}  // namespace

TEST(BaseExecutors, FinishedAndCancelledBothCountAsExecuted) {
    const auto executor = std::make_shared<PlainExecutor>();
    PlainAction action(executor);
    EXPECT_EQ(executor->getState(), kExecutorPending);
    EXPECT_FALSE(action.isExecuted());
    executor->finish();
    EXPECT_EQ(executor->getState(), kExecutorFinished);
    EXPECT_TRUE(action.isExecuted());
    executor->cancel();
    EXPECT_EQ(executor->getState(), kExecutorCancelled);
    EXPECT_TRUE(action.isExecuted());
    executor->setState(kExecutorExecuting);
    EXPECT_FALSE(action.isExecuted());
    EXPECT_TRUE(PlainAction(nullptr).isExecuted()) << "nothing to execute";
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
    EXPECT_TRUE(executor.isDue(1016));
    EXPECT_FALSE(executor.isDue(1017));
    clock.now += 1;
    EXPECT_TRUE(executor.isDue(1017));
    EXPECT_FALSE(executor.isDue(1018));
    clock.now += 83;
    EXPECT_EQ(executor.elapsed(), 84);
    EXPECT_TRUE(executor.isDue(1100));
}

TEST(BaseExecutors, StalledWhenPendingLongerThanTheSamplesPlusOneSecond) {
    ManualClock clock;
    const auto stroke = std::make_shared<DrawingAction>();
    stroke->appendSample(SequenceData<StylusPoint>(0, StylusPoint(), 1000));
    stroke->appendSample(SequenceData<StylusPoint>(1, StylusPoint(), 1900));
    const auto& executor = stroke->getExecutor();
    executor->setClock(clock.source());
    EXPECT_TRUE(stroke->isStalled()) << "a clock never started counts from 1970";
    executor->startClock(1000);
    clock.now += 1900;
    EXPECT_FALSE(stroke->isStalled());
    clock.now += 100;
    EXPECT_TRUE(stroke->isStalled());
    for (int state : {kExecutorExecuting, kExecutorFinished, kExecutorCancelled}) {
        executor->setState(state);
        EXPECT_FALSE(stroke->isStalled()) << state;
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
    EXPECT_FALSE(executor.findTarget(page->getId())) << "no page shown";

    getChannelBoard()->setCurrentPage(page);
    EXPECT_EQ(executor.findTarget(page->getId()), page);
    EXPECT_EQ(executor.findTarget(widget->getId()), widget);
    EXPECT_FALSE(executor.findTarget(newGuid()));
    getChannelBoard()->setCurrentPage(nullptr);
}
