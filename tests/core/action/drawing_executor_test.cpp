/*
 * Replays received strokes onto an ink view and checks what is drawn, at what time, and how the
 * sender's badge moves along. The fixture builds an action, gives its executor the test's clock
 * and the view, and prepares it; each execute is then one pass over the samples that may be
 * applied by now. Timing tests turn pacing on and advance m_now between passes, while the others
 * leave it off so that a pass takes whatever is present. Badge changes are posted as commands and
 * show up on the view once the channel board has run them.
 */
#include "core/action/drawing_executor.h"
#include "core/action/drawing_action.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "render/gesture/grid_model.h"
#include "render/model_layer.h"
#include "render/transform.h"
#include "render/view/action_status_view.h"
#include "render/view/markable_view.h"
#include "support/board_json.h"
#include "support/ink_view_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using DataModel::StylusPoint;

namespace {

// One coordinate serves for both x and y, so strokes run along the diagonal. The time is the
// sender's, in milliseconds, and matters through its distance from the other samples rather than
// by its own value.
struct Sample {
    int type;
    float x;
    int64_t time;
};

// Where a badge stands: its translation.
std::pair<float, float> at(const VLRender::View::ActionStatusView& badge) {
    // Elements 12 and 13 of the sixteen hold the x and y of the translation.
    const auto matrix = badge.getLocalTransform().getMatrix();
    return {matrix[12], matrix[13]};
}

}  // namespace

// Replays onto the ink view of a page.
class DrawingReplays : public VLTest::InkViewFixture {
protected:
    // A received stroke of the given samples, its executor bound and on the test's clock.
    std::shared_ptr<DrawingAction> received(std::initializer_list<Sample> samples, bool paced,
                                            int id = 77) {
        auto action = std::make_shared<DrawingAction>();
        action->setId(Guid(VLTest::idText(id)));
        action->setSenderId(kSender);
        action->setPageNo(3);
        action->getPenStyle().setStrokeColor("#ffff0000");
        action->setLocal(false);
        for (const auto& s : samples)
            action->appendSample(
                SequenceData<StylusPoint>(s.type, StylusPoint(s.x, s.x, 0.5f), s.time));
        // The cast is unchecked and relies on a drawing action having a DrawingExecutor. Each call
        // replaces m_executor, so points and the checks on the executor refer to the action
        // received last.
        m_executor = std::static_pointer_cast<DrawingExecutor>(action->getExecutor());
        m_executor->setClock(clock());
        m_executor->setTarget(m_view);
        EXPECT_TRUE(action->prepareExecutor());
        if (paced) m_executor->enablePacing();
        return action;
    }

    // Copies the points under the stroke's lock, so that the checks work on a snapshot. It needs a
    // stroke to exist: after a replay that made none, getStroke is empty and there is nothing to
    // lock.
    std::vector<StylusPoint> points() const {
        const auto stroke = m_executor->getStroke();
        stroke->lock();
        const auto copy = stroke->getPoints();
        stroke->unlock();
        return copy;
    }

    // The sender's badge on the view once the posted status commands have run.
    std::shared_ptr<VLRender::View::ActionStatusView> badge() {
        // Without this the badge changes of the last pass would still be waiting on the board, and
        // the view would show an older state.
        getChannelBoard()->executeUICommands();
        // The result is null when the view has no badge under the sender's id. A removed badge can
        // still be found this way, which is how tests read its kRemoved state.
        return std::dynamic_pointer_cast<VLRender::View::ActionStatusView>(
            m_view->getNamedSubview(kSender));
    }

    // Names the badge among the view's subviews as well as the sender of the action.
    const Guid kSender{VLTest::idText(5)};
    std::shared_ptr<DrawingExecutor> m_executor;
};

TEST_F(DrawingReplays, MovesWaitUntilTheyAreDueBeginAndEndDoNot) {
    const auto action = received({{0, 10, 1000}, {1, 20, 1100}, {2, 30, 1150}}, true);
    EXPECT_TRUE(action->execute());
    const auto stroke = m_executor->getStroke();
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->getId(), action->getId());
    EXPECT_EQ(stroke->getPageNumber(), 3);
    EXPECT_EQ(stroke->getPenStyle().getStrokeColor(), "#ffff0000");
    EXPECT_EQ(points().size(), 1u);
    EXPECT_EQ(m_executor->getState(), kExecutorPending);
    EXPECT_FALSE(action->isExecuted());
    EXPECT_EQ(m_view->getStrokes().count(action->getId()), 1u) << "shown from its first point";
    // The stroke is visible but not yet in the grid index; it gets there when it ends, so the
    // index holds it with its complete set of points.
    EXPECT_FALSE(m_view->getGridModel()->isIndexed(action->getId()));

    // The move is dated 100 ms after the begin and is let through 16 ms early, so it is due at 84
    // and not yet at 83. The end, dated 150 ms after the begin, does not wait for its own time and
    // goes in together with the move.
    m_now += 83;
    action->execute();
    EXPECT_EQ(points().size(), 1u) << "the move is due 84 ms into the replay";
    m_now += 1;
    action->execute();
    EXPECT_EQ(points().size(), 3u);
    EXPECT_TRUE(stroke->isFinished());
    EXPECT_TRUE(m_view->getGridModel()->isIndexed(action->getId())) << "the eraser finds it";
    EXPECT_EQ(m_executor->getState(), kExecutorFinished);
    EXPECT_TRUE(action->isExecuted());
}

TEST_F(DrawingReplays, SamplesDatedFarAheadWaitHalfASecondAtMost) {
    // In milliseconds this is more than thirty years, a gap that only a wrong clock could produce.
    constexpr int64_t kYears = 1000000000000;
    const auto action = received(
        {{0, 10, 1000}, {1, 20, 1000 + kYears}, {1, 30, 1000 + 2 * kYears}, {2, 40, 0}}, true);
    action->execute();
    // The wait is cut to 500 ms and the lookahead comes off that, so this stops one millisecond
    // before the first move is due.
    m_now += 500 - BaseExecutor::kLookahead - 1;
    action->execute();
    EXPECT_EQ(points().size(), 1u);
    m_now += 1;
    action->execute();
    EXPECT_EQ(points().size(), 2u);
    // Another 500 ms is enough for the second move despite its date. The end goes in with it, and
    // its time of 0, earlier than everything before it, does no harm.
    m_now += 500;
    action->execute();
    EXPECT_EQ(points().size(), 4u);
    EXPECT_TRUE(action->isExecuted());

    // A move that comes before any begin, dated by a clock far ahead of ours, holds nothing.
    const auto headless = received({{1, 20, m_now + kYears}, {2, 30, m_now + kYears}}, true);
    headless->execute();
    EXPECT_TRUE(headless->isExecuted());
}

TEST_F(DrawingReplays, TheSendersBadgeFollowsThePenAndIsPostedOnlyWhenItChanges) {
    const auto action = received({{0, 10, 1000}, {1, 20, 1100}, {2, 30, 1150}}, true);
    action->execute();
    const auto shown = badge();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getKind(), VLRender::View::kBadgePen);
    EXPECT_EQ(shown->getUserId(), kSender) << "with the sender's picture";
    // The waiting move is at (20, 20) and the badge stands 35 above the pen, which gives a y of
    // -15.
    EXPECT_EQ(at(*shown), std::make_pair(20.0f, -15.0f))
        << "already at the move that is not due, lifted above the pen";

    // Passes that find the same sample not yet due post nothing: the badge is left alone.
    shown->moveTo(0, 0);
    m_now += 50;
    action->execute();
    EXPECT_EQ(badge(), shown);
    // The badge was put at the origin by hand, so a posted move would show as a jump away from it.
    EXPECT_EQ(at(*shown), std::make_pair(0.0f, 0.0f));

    // Together with the 50 above this makes 84 ms, when the move is due and the end follows it in
    // the same pass.
    m_now += 34;
    action->execute();
    EXPECT_TRUE(action->isExecuted());
    EXPECT_EQ(badge()->getState(), VLRender::UIElement::kRemoved) << "the end takes it away";
}

TEST_F(DrawingReplays, APassThatReachesSeveralMovesLeavesTheBadgeAtTheLast) {
    const auto action =
        received({{0, 10, 1000}, {1, 20, 1010}, {1, 30, 1020}, {1, 40, 1030}}, false);
    action->execute();
    const auto shown = badge();
    ASSERT_NE(shown, nullptr);
    // Of the moves at 20, 30 and 40 the last one counts: 40 less the lift of 35 is 5.
    EXPECT_EQ(at(*shown), std::make_pair(40.0f, 5.0f));

    // A pass that ends the stroke still moves the badge before it takes it away.
    action->appendSample(SequenceData<StylusPoint>(1, StylusPoint(50, 50, 0.5f), 1040));
    action->appendSample(SequenceData<StylusPoint>(2, StylusPoint(60, 60, 0.5f), 1050));
    action->execute();
    EXPECT_EQ(badge()->getState(), VLRender::UIElement::kRemoved);
    // The point of the end, 60, does not move the badge. It stays at the last move, 50, which
    // gives 50 - 35 = 15.
    EXPECT_EQ(at(*shown), std::make_pair(50.0f, 15.0f));
}

TEST_F(DrawingReplays, ThePointsOfAPassReachTheStrokeInOneChange) {
    const auto action = received({{0, 10, 1000}}, false);
    action->execute();
    const auto stroke = m_executor->getStroke();
    ASSERT_TRUE(stroke);
    EXPECT_EQ(points().size(), 1u);
    int changes = 0;
    // Set after the begin has been applied, so the count covers the second pass alone.
    stroke->setChangedCallback(
        [&](DataModel::BaseModel*, DataModel::ModelChangeEvent) { ++changes; });
    for (const float x : {20.0f, 30.0f, 40.0f})
        action->appendSample(SequenceData<StylusPoint>(1, StylusPoint(x, x, 0.5f), 1010));
    action->appendSample(SequenceData<StylusPoint>(2, StylusPoint(50, 50, 0.5f), 1020));
    action->execute();
    // Three moves and the end arrive as a single change, so listeners are not called for each
    // point. With the point of the begin the stroke then has five.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(points().size(), 5u);
    EXPECT_EQ(points().back().x(), 50.0f);
    EXPECT_TRUE(stroke->isFinished());
    EXPECT_TRUE(m_view->getGridModel()->isIndexed(action->getId())) << "indexed with every point";
}

TEST_F(DrawingReplays, StartAndEndAreLoggedWithTheActionsIdWhenInfoLinesAreWritten) {
    // A replay of another stroke each time, first with info lines held back, then written.
    for (const int level : {Log::kLevelWarning, Log::kLevelInfo}) {
        // The level doubles as the number of the id. With one id for both rounds, the second
        // stroke would be passed over as one the view already holds.
        const std::string id = Guid(VLTest::idText(level)).str();
        getChannelBoard()->getLogger()->setLevel(level);
        received({{0, 10, 1000}, {2, 30, 1010}}, false, level)->execute();
        const bool written = level == Log::kLevelInfo;
        EXPECT_EQ(logged("drawing action  start    actionId     " + id), written) << level;
        EXPECT_EQ(logged("drawing action  ending    actionId     " + id), written) << level;
    }
}

// A drawer that lost its link sends the strokes written shortly before again, not knowing whether
// the meeting had them: a stroke of an id the view holds already is passed over whole.
TEST_F(DrawingReplays, AStrokeSentAgainIsDrawnOnce) {
    // Counts both layers, because a stroke may stand in the live layer or in the committed one,
    // and a second copy in either would be a mistake.
    const auto drawn = [&] {
        return m_view->getCommittedLayer()->elementCount() + m_view->getLiveLayer()->elementCount();
    };
    received({{0, 10, 1000}, {1, 20, 1010}, {2, 30, 1020}}, false)->execute();
    ASSERT_EQ(drawn(), 1u);
    // Both calls use the default id 77, which is what makes this one a repeat.
    const auto again = received({{0, 10, 1000}, {1, 20, 1010}, {2, 30, 1020}}, false);
    EXPECT_TRUE(again->execute());
    EXPECT_EQ(m_executor->getState(), kExecutorFinished);
    // The repeat finishes without ever making a stroke, so code that asks a finished executor for
    // its stroke must allow for an empty one.
    EXPECT_FALSE(m_executor->getStroke());
    EXPECT_EQ(drawn(), 1u);
    EXPECT_EQ(m_view->getMarkableLayer()->getStrokes().size(), 1u);
}

TEST_F(DrawingReplays, WithoutPacingEverySamplePresentIsApplied) {
    const auto action = received({{0, 10, 1000}, {1, 20, 1500}, {1, 21, 1600}}, false);
    action->execute();
    // The step from (20, 20) to (21, 21) is about 1.41 long, under the limit of 2.0, so it adds no
    // point. The applied count goes by samples and not by points; otherwise the dropped sample
    // would be met again in the next pass.
    EXPECT_EQ(points().size(), 2u) << "two points closer than 2.0 make one";
    EXPECT_EQ(m_executor->getAppliedCount(), 3u) << "but both samples are consumed";
    action->appendSample(SequenceData<StylusPoint>(2, StylusPoint(40, 40, 0.5f), 1700));
    action->execute();
    EXPECT_TRUE(action->isExecuted());
}

TEST_F(DrawingReplays, CatchingUpAppliesWhatIsLeftAtOnce) {
    const auto action =
        received({{0, 10, 1000}, {1, 20, 1100}, {1, 30, 1200}, {2, 40, 1300}}, true);
    action->execute();
    EXPECT_EQ(points().size(), 1u) << "paced";
    m_executor->catchUp();
    // The order is the point here: pacing asked for after catchUp has no effect.
    m_executor->enablePacing();
    EXPECT_FALSE(m_executor->isPacing()) << "a later bind does not slow it down again";
    // The clock has not moved since the first pass, yet the three remaining samples are applied,
    // which brings the points from one to four.
    action->execute();
    EXPECT_EQ(points().size(), 4u);
    EXPECT_TRUE(action->isExecuted());
}

TEST_F(DrawingReplays, ACancelTakesTheLiveStrokeAway) {
    const auto action = received({{0, 10, 1000}, {3, 0, 1050}}, true);
    // The cancel is dated 50 ms after the begin but takes effect with the clock standing still:
    // like an end, it does not wait.
    action->execute();
    EXPECT_EQ(m_executor->getState(), kExecutorCancelled);
    EXPECT_TRUE(action->isExecuted());
    // The count is read after a render, so that a removal the layer puts off until drawing has
    // been carried out.
    m_view->getLiveLayer()->render(VLRender::Transform());
    EXPECT_EQ(m_view->getLiveLayer()->elementCount(), 0u);
    EXPECT_FALSE(m_view->getGridModel()->isIndexed(action->getId()));
    EXPECT_EQ(badge()->getState(), VLRender::UIElement::kRemoved);
}

TEST_F(DrawingReplays, SamplesOutsideAGestureAreConsumedWithoutEffect) {
    // A move before any begin and a type no peer defines: nothing to draw, nothing to wait for.
    const auto action = received({{1, 5, 900}, {9, 6, 950}, {0, 10, 1000}, {2, 30, 1010}}, true);
    action->execute();
    EXPECT_EQ(m_executor->getState(), kExecutorFinished);
    EXPECT_EQ(points().size(), 2u);
    // The stroke starts with the begin at 10; the stray samples at 5 and 6 have left no point in
    // it.
    EXPECT_EQ(points().front().x(), 10.0f);

    // Samples behind the end belong to no stroke: the finished replay stays finished.
    action->appendSample(SequenceData<StylusPoint>(1, StylusPoint(90, 90, 0.5f), 1020));
    action->execute();
    EXPECT_EQ(m_executor->getState(), kExecutorFinished);
    EXPECT_EQ(points().size(), 2u);
}
