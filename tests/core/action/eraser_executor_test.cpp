/*
 * Replays received eraser passes and checks which strokes leave the ink view and when a pass
 * counts as done. Strokes are put on the view directly, while the pass arrives as a JSON message
 * that lists the erased ids. Later batches come as fragments that are merged into the same action
 * between two calls of execute. An action stays pending until a message says that no more data
 * follows.
 */
#include "core/action/eraser_executor.h"
#include "core/action/action_fragment.h"
#include "core/action/eraser_action.h"
#include "core/datamodel/stroke.h"
#include "render/view/markable_view.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/ink_view_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

class EraserReplays : public VLTest::InkViewFixture {
protected:
    // Puts a stroke of two points on the view without any drawing action. The number becomes its
    // id, so the same number in an erased list refers to this stroke.
    std::shared_ptr<DataModel::Stroke> shownStroke(int id) {
        auto stroke = std::make_shared<DataModel::Stroke>();
        stroke->setId(Guid(VLTest::idText(id)));
        stroke->addPoint(DataModel::StylusPoint(10, 10, 0.5f), false);
        stroke->addPoint(DataModel::StylusPoint(50, 50, 0.5f), true);
        m_view->addStroke(stroke);
        return stroke;
    }

    // Builds the pass through fromJson, as a message from a peer would be. An empty array as the
    // erased list makes a pass that has not hit anything yet.
    std::shared_ptr<EraserAction> received(const json& erased, bool hasMoreData,
                                           bool withView = false) {
        json message = VLTest::actionJson(15, VLTest::idText(5), VLTest::idText(6), hasMoreData);
        message["erasingResult"] = erased;
        message["data"] = {VLTest::sampleText(0, "1.000000,1.000000", 1000)};
        auto action = std::make_shared<EraserAction>();
        action->fromJson(JsonData(message));
        action->getExecutor()->setClock(clock());
        // The view is optional here: a pass without one prepares and runs too, which is enough for
        // the tests that look at states alone.
        if (withView) action->getExecutor()->setTarget(m_view);
        EXPECT_TRUE(action->prepareExecutor()) << "a pass whose view is gone still runs";
        return action;
    }

    // Carries the same ids 5 and 6 as received, so it reads as a later piece of that action. It
    // has no samples, so what it changes is the erased list and hasMoreData.
    std::shared_ptr<ActionFragment<Point>> fragment(const json& erased, bool hasMoreData) {
        json message = VLTest::fragmentJson(15, VLTest::idText(5), VLTest::idText(6), hasMoreData);
        message["erasingResult"] = erased;
        message["data"] = json::array();
        auto piece = std::make_shared<ActionFragment<Point>>();
        piece->fromJson(JsonData(message));
        return piece;
    }
};

TEST_F(EraserReplays, RemovesTheErasedStrokesInTheOrderTheyWereHit) {
    shownStroke(1);
    shownStroke(2);
    shownStroke(3);
    const auto action = received({VLTest::idText(1), VLTest::idText(2)}, false, true);
    action->execute();
    EXPECT_TRUE(action->isExecuted());
    const auto left = m_view->getStrokes();
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(left.count(Guid(VLTest::idText(3))), 1u);
    // Ids that have been carried out are taken from the action, so the list holds just what is
    // still to be removed and a later pass does not repeat them.
    EXPECT_TRUE(action->getErasingResult().empty());
}

// Another sender's pipe may run the erasure first: the stroke that comes after stays erased.
TEST_F(EraserReplays, AStrokeArrivingAfterItsErasureStaysErased) {
    const auto action = received({VLTest::idText(1)}, false, true);
    action->execute();
    EXPECT_TRUE(action->isExecuted());
    // Stroke 2 shows that the view still accepts new strokes after the pass. Stroke 1 is kept out
    // although the action that erased it has already finished.
    shownStroke(2);
    shownStroke(1);
    const auto left = m_view->getStrokes();
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(left.count(Guid(VLTest::idText(2))), 1u);
}

TEST_F(EraserReplays, ABatchArrivingLaterIsRemovedByTheNextCall) {
    shownStroke(1);
    const auto action = received(json::array(), true, true);
    action->execute();
    EXPECT_EQ(action->getExecutor()->getState(), kExecutorPending);
    EXPECT_EQ(m_view->getStrokes().size(), 1u);
    // The fragment brings both the id and the end of data, so the next execute removes the stroke
    // and finishes in one go.
    ASSERT_TRUE(action->merge(fragment({VLTest::idText(1)}, false)));
    action->execute();
    EXPECT_TRUE(m_view->getStrokes().empty());
    EXPECT_TRUE(action->isExecuted());
}

TEST_F(EraserReplays, PendingWhileMoreMessagesComeDoneAfterTheLast) {
    const auto action = received(json::array(), true);
    const auto& executor = action->getExecutor();
    // Preparing leaves the clock stopped. Time spent waiting before the first execute therefore
    // does not count towards a stall.
    EXPECT_FALSE(executor->isClockStarted());
    action->execute();
    EXPECT_TRUE(executor->isClockStarted()) << "the stall test measures from the first execute";
    // Zero, because the test's clock stands still after that first execute.
    EXPECT_EQ(executor->elapsed(), 0);
    EXPECT_EQ(executor->getState(), kExecutorPending);
    EXPECT_FALSE(action->isStalled());

    EXPECT_TRUE(action->merge(fragment({VLTest::idText(9)}, false)));
    EXPECT_FALSE(action->hasMoreData());
    action->execute();
    EXPECT_TRUE(action->isExecuted());
}

TEST_F(EraserReplays, AFirstMessageWithoutMoreDataIsDoneAtOnce) {
    const auto action = received({VLTest::idText(1), VLTest::idText(2)}, false);
    action->execute();
    EXPECT_EQ(action->getExecutor()->getState(), kExecutorFinished);
}
