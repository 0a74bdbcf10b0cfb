/*
 * Checks the page-slide animations at three levels: bare groups and chains updated with times
 * passed in, executors that take the time from a hand-moved clock, and elements animated while
 * their model layer renders. An update writes a matrix into a Transform, and the tests read mostly
 * its x offset. The first update of a fresh chain only arms it and writes nothing, so many tests
 * spend one call or frame at time 0 before they look at values. The slide distances follow the
 * channel board's width, which the last fixture changes and puts back.
 */
#include "core/hub/channel_board.h"
#include "render/animation/animation_executor.h"
#include "render/animation/animation_factory.h"
#include "render/animation/animation_group.h"
#include "render/animation/matrix_animation.h"
#include "render/context.h"
#include "render/model_layer.h"
#include "render/transform.h"
#include "render/view/base_view.h"
#include "render/visual_element.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLRender::Animation;
using VLRender::Transform;

namespace {

// A clock the test moves by hand, in milliseconds.
struct ManualClock {
    // Starts far above zero, so a test can also turn the clock back, by 5000 ms in one case, and
    // still have a positive tick count.
    int64_t ticks = 1000000 * VLCore::kTicksPerMillisecond;
    void advance(int64_t milliseconds) { ticks += milliseconds * VLCore::kTicksPerMillisecond; }
    // The function returned holds a pointer to this clock, so the clock must stay where it is and
    // outlive the executor or element using it. The tests declare it first, which destroys it
    // last.
    VLCore::TickClock source() {
        return [this] { return ticks; };
    }
};

// Entry 12 is the x translation of the column-major matrix: after translate(5, 0) it reads 5.
float x(const Transform& t) {
    return t.getMatrix()[12];
}

std::shared_ptr<AnimationGroup> slide(const VLCore::Guid& kind) {
    return AnimationFactory::instance().createByKind(kind);
}

}  // namespace

TEST(AnimationFactory, BuildsTheFourPageTransitionsOnly) {
    // An empty kind and an unknown one both give null instead of some default slide, so callers
    // have to check the result.
    EXPECT_EQ(slide(VLCore::Guid()), nullptr);
    EXPECT_EQ(slide(VLCore::newGuid()), nullptr);
    const struct {
        VLCore::Guid kind;
        float from, to;
    } cases[] = {
        {AnimationFactory::SlideInFromRight, 2048, 0},
        {AnimationFactory::SlideOutToLeft, 0, -2048},
        {AnimationFactory::SlideOutToRight, 0, 2048},
        {AnimationFactory::SlideInFromLeft, -2048, 0},
    };
    for (const auto& c : cases) {
        auto group = slide(c.kind);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->getDuration(), 300);
        Transform target;
        group->update(&target, 0);  // arms only
        EXPECT_EQ(x(target), 0.0f);
        // Time 0 again, but the chain is armed by now, so this call writes the start matrix.
        group->update(&target, 0);
        EXPECT_EQ(x(target), c.from) << c.kind.str();
        // 400 ms lies beyond the 300 ms duration. The end matrix is written as it is; running the
        // formula on would take the first case to 2048 - 2048 * 400 / 300, about -683.
        group->update(&target, 400);
        EXPECT_EQ(x(target), c.to) << c.kind.str();
    }
}

TEST(AnimationChain, ArmsThenInterpolatesThenFinishesWithTheEndState) {
    auto group = slide(AnimationFactory::SlideInFromRight);
    auto chain = group->getChains().front();
    Transform target;
    // An offset of 5 is neither the start (2048) nor the end (0) of this slide, so finding it
    // after the first update shows that arming left the target alone.
    target.translate(5, 0);
    group->update(&target, 0);
    EXPECT_EQ(x(target), 5.0f);
    EXPECT_EQ(chain->getState(), AnimationChain::kRunning);
    // Halfway: 2048 + (0 - 2048) * 150 / 300 = 1024.
    group->update(&target, 150);
    EXPECT_EQ(x(target), 1024.0f);
    group->update(&target, 300);  // t = 1 applied, still running
    EXPECT_EQ(x(target), 0.0f);
    EXPECT_EQ(chain->getState(), AnimationChain::kRunning);
    // Moves the target off the end position, so the 0 read next must come from a fresh write that
    // replaces the matrix and does not add to it.
    target.translate(3, 0);
    group->update(&target, 316);  // past every step: the end matrix
    EXPECT_EQ(x(target), 0.0f);
    EXPECT_EQ(chain->getState(), AnimationChain::kFinished);
}

TEST(AnimationChain, StepsSkippedByALateFrameStillLeaveTheirEndStateInOrder) {
    VLCore::Matrix4 start, middle, end;
    middle.translate(10, 0);
    end.translate(10, 20);
    auto chain = std::make_shared<AnimationChain>();
    chain->add(std::make_shared<MatrixAnimation>(start, middle, 100));
    chain->add(std::make_shared<MatrixAnimation>(middle, end, 100));
    AnimationGroup group;
    group.addChain(chain);
    auto longer = std::make_shared<AnimationChain>();
    longer->add(std::make_shared<MatrixAnimation>(start, start, 500));
    group.addChain(longer);
    // The group lasts as long as its longest chain: 500, not the 700 that both chains add up to.
    EXPECT_EQ(group.getDuration(), 500);
    Transform target;
    chain->update(&target, 0);
    // The steps cover 0 to 100 and 100 to 200 ms, and no frame fell inside the first. At 150 the
    // second step is half done: x stays at the 10 the first step ends with, and y is 20 * 50 / 100
    // = 10.
    chain->update(&target, 150);
    EXPECT_EQ(target.getMatrix()[12], 10.0f);
    EXPECT_EQ(target.getMatrix()[13], 10.0f);
}

TEST(AnimationExecutor, WritesUntilTheEndThenFinishesOnce) {
    ManualClock clock;
    Transform target;
    auto executor = std::make_shared<AnimationExecutor>(&target, clock.source());
    executor->setAnimation(slide(AnimationFactory::SlideInFromRight));
    int finished = 0;
    executor->setOnFinished([&](std::shared_ptr<AnimationExecutor> self) {
        EXPECT_EQ(self, executor);
        ++finished;
    });
    // Unlike start(), restartClock() leaves the chain unarmed, so the first step() below goes into
    // arming it.
    executor->restartClock();
    EXPECT_TRUE(executor->step());  // arms the chain
    clock.advance(100);
    EXPECT_TRUE(executor->step());
    // A third of the way: 2048 * (1 - 100 / 300) is about 1365.33, hence the tolerance.
    EXPECT_NEAR(x(target), 2048.0f * 2 / 3, 0.01f);
    clock.advance(150);
    EXPECT_TRUE(executor->step());
    // 310 ms in all, past the end. The step that finishes writes the end state, calls the callback
    // and still returns true; the one after it returns false.
    clock.advance(60);
    EXPECT_TRUE(executor->step());
    EXPECT_EQ(x(target), 0.0f);
    EXPECT_EQ(finished, 1);
    // A marker the finished executor must leave alone: a further write would bring x back to 0.
    target.translate(9, 0);
    clock.advance(100);
    EXPECT_FALSE(executor->step());
    EXPECT_EQ(x(target), 9.0f);
    EXPECT_EQ(finished, 1);
}

// Started, an animation is armed at once: the first step, the first frame, already writes where
// the animation is at its time, and another executor can run on from there.
TEST(AnimationExecutor, AStartedAnimationWritesFromItsFirstStepAndCanBeTakenOver) {
    ManualClock clock;
    Transform target;
    auto executor = std::make_shared<AnimationExecutor>(&target, clock.source());
    executor->setAnimation(slide(AnimationFactory::SlideInFromRight));
    executor->start();
    EXPECT_TRUE(executor->step());
    EXPECT_EQ(x(target), 2048.0f);
    clock.advance(150);

    Transform other;
    auto successor = std::make_shared<AnimationExecutor>(&other, clock.source());
    // Both executors now use the same group, whose chain is already armed, so the successor's
    // first step writes at once.
    successor->setAnimation(executor->getAnimation());
    // Takes over the progress as well: 150 ms have passed for the first executor, so the successor
    // writes 1024 and not the start value 2048.
    successor->resumeFrom(*executor);
    EXPECT_TRUE(successor->step());
    EXPECT_EQ(x(other), 1024.0f);
}

TEST(AnimationExecutor, RepeatsRestartTheClockAndResetLeavesTheIdentity) {
    ManualClock clock;
    Transform target;
    auto executor = std::make_shared<AnimationExecutor>(&target, clock.source());
    executor->setAnimation(slide(AnimationFactory::SlideOutToLeft));
    executor->setRepeatCount(2);
    executor->setResetOnEnd(true);
    int finished = 0;
    executor->setOnFinished([&](std::shared_ptr<AnimationExecutor>) { ++finished; });
    executor->restartClock();
    clock.advance(300);
    // Exactly 300 ms already completes a repetition here, although a running chain still counts as
    // running at that time. One of the two is left, so there is no callback and the start time
    // moves to now.
    EXPECT_TRUE(executor->step());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(executor->getStartTicks(), clock.ticks);
    clock.advance(300);
    // Makes the reset visible: the scale has to return to 1 along with the matrix. With reset on
    // end, the finishing step returns false.
    target.setScale(3.0f);
    EXPECT_FALSE(executor->step());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(target.getMatrix(), VLCore::Matrix4());
    EXPECT_EQ(target.getScale(), 1.0f);
}

TEST(AnimationExecutor, AClockSetBackEndsTheRepetitionAtOnce) {
    ManualClock clock;
    Transform target;
    auto executor = std::make_shared<AnimationExecutor>(&target, clock.source());
    executor->setAnimation(slide(AnimationFactory::SlideInFromLeft));
    int finished = 0;
    executor->setOnFinished([&](std::shared_ptr<AnimationExecutor>) { ++finished; });
    executor->restartClock();
    // The elapsed time becomes -5000 ms. Waiting for the clock to catch up would hold the slide
    // for five seconds, so a negative time counts as the end of the repetition.
    clock.advance(-5000);
    EXPECT_TRUE(executor->step());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(executor->getRepeatCount(), 0);
}

namespace {

class ElementAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_view->getModelLayer()->addElement(m_element);
        m_element->setAnimationClock(m_clock.source());
    }
    // Moves the time first and renders second, so the frame sees the new time; frame(0) renders
    // without letting time pass.
    void frame(int64_t milliseconds) {
        m_clock.advance(milliseconds);
        m_view->getModelLayer()->render(Transform());
    }

    struct Element : VLRender::VisualElement {
        using VisualElement::VisualElement;
        int getType() const override { return 0; }
        void draw(const Transform&) override {}
    };

    ManualClock m_clock;
    // Has to stand before m_view and m_element, whose initialisers use it.
    std::shared_ptr<VLRender::Context> m_context = std::make_shared<VLRender::Context>();
    std::shared_ptr<VLRender::View::BaseView> m_view =
        std::make_shared<VLRender::View::BaseView>(m_context);
    std::shared_ptr<Element> m_element = std::make_shared<Element>(m_context);
};

// Writes an entry outside the 2-D affine part only.
class DepthAnimation : public BaseAnimation {
public:
    DepthAnimation() { setDuration(100); }
    void apply(Transform* target, int) override { target->getMatrix()[14] = 50.0f; }
    void finish(Transform* target) override { apply(target, 0); }
};

}  // namespace

TEST_F(ElementAnimationTest, AHiddenElementStillRunsItsExitAnimationAndIsRemoved) {
    m_element->setVisible(false);
    m_element->startExitAnimation(slide(AnimationFactory::SlideOutToLeft));
    frame(0);
    frame(150);
    EXPECT_EQ(m_element->getWorldTransform().getMatrix()[12], -1024.0f);
    // 310 ms in all: the exit is over and the element is marked removed. The layer gets one more
    // frame before its elements are counted.
    frame(160);
    EXPECT_EQ(m_element->getState(), VLRender::UIElement::kRemoved);
    frame(16);
    EXPECT_EQ(m_view->getModelLayer()->elementCount(), 0u);
}

TEST_F(ElementAnimationTest, StartingAnAnimationReplacesARunningExitAnimation) {
    m_element->startExitAnimation(slide(AnimationFactory::SlideOutToLeft));
    frame(100);
    // Had the old exit survived, the frames below would take it to 500 ms, past its end, and the
    // element would be removed.
    m_element->startAnimation(slide(AnimationFactory::SlideInFromRight), 1, false);
    frame(0);
    frame(400);
    EXPECT_EQ(m_element->getState(), VLRender::UIElement::kLive);
    EXPECT_EQ(m_view->getModelLayer()->elementCount(), 1u);
}

TEST_F(ElementAnimationTest, RunningAnimationRequestsFramesUntilItEnds) {
    m_element->startAnimation(slide(AnimationFactory::SlideInFromRight), 1, true);
    // Read after the start, so a request made by starting itself is not counted.
    const uint64_t before = m_context->getRenderRequestCount();
    frame(0);
    frame(100);
    EXPECT_EQ(m_context->getRenderRequestCount(), before + 2);
    // 400 ms in all. Neither this frame, which ends the animation, nor the next asks for another;
    // otherwise a still picture would be drawn for ever.
    frame(300);
    frame(16);
    EXPECT_EQ(m_context->getRenderRequestCount(), before + 2);
    EXPECT_EQ(m_element->getAnimationTransform().getMatrix(), VLCore::Matrix4());
}

TEST_F(ElementAnimationTest, AnAnimationTransformOutsideTheAffinePartIsIgnored) {
    VLCore::Matrix4 local;
    local.translate(7, 0);
    m_element->setTransform(local);
    auto group = std::make_shared<AnimationGroup>();
    auto chain = group->createChain();
    chain->add(std::make_shared<DepthAnimation>());
    group->addChain(chain);
    m_element->startAnimation(group, 1, false);
    frame(0);
    frame(50);
    EXPECT_EQ(m_element->getAnimationTransform().getMatrix()[14], 50.0f);
    // The animation keeps its 50 in entry 14, but the world transform shows only the local one: x
    // is 7 and entry 14 is 0.
    EXPECT_EQ(m_element->getWorldTransform().getMatrix()[12], 7.0f);
    EXPECT_EQ(m_element->getWorldTransform().getMatrix()[14], 0.0f);
}

class AnimationFactoryBoardTest : public VLTest::EngineFixture {
protected:
    // The board is reached through a global accessor, so a width of 1000 left behind would upset
    // tests that expect slides of 2048.
    void TearDown() override {
        VLCore::getChannelBoard()->setBoardSize(VLCore::ChannelBoard::kDefaultBoardWidth,
                                                VLCore::ChannelBoard::kDefaultBoardHeight);
    }
};

TEST_F(AnimationFactoryBoardTest, SlidesSpanTheChannelBoardsWidth) {
    auto board = VLCore::getChannelBoard();
    ASSERT_NE(board, nullptr);
    // Set before slide() builds the group, so the new width is there when the factory needs it.
    board->setBoardSize(1000, 700);
    auto group = slide(AnimationFactory::SlideOutToRight);
    Transform target;
    group->update(&target, 0);
    group->update(&target, 301);
    EXPECT_EQ(x(target), 1000.0f);
}
