/*
 * Replays received manipulations and checks that the view and the widget behind it end up with the
 * same transform. Each sample carries a segment, and the transform is the one that takes the
 * diagonal of the view's bounds onto that segment. The fixture links page, widget and view through
 * their ids, and a helper sets the bounds, the clock and the target before it prepares the action.
 * One test paces the replay by moving the clock between passes.
 */
#include "core/action/manipulation_executor.h"
#include "core/action/manipulation_action.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "render/view/base_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using DataModel::MatrixData;

namespace {

// The start and the end of the segment say where the first corner of the bounds and the opposite
// one shall land.
MatrixData segment(float x0, float y0, float x1, float y1) {
    MatrixData data;
    data.set(x0, y0, x1, y1);
    return data;
}

// Compares one mapped point with a small tolerance, as turns and scaling in floats are not exact.
// The text names the source point because a test calls this several times.
void expectMaps(const Matrix4& matrix, float x, float y, float toX, float toY) {
    float mappedX = 0, mappedY = 0;
    matrix.map(x, y, mappedX, mappedY);
    EXPECT_NEAR(mappedX, toX, 1e-4) << "(" << x << ", " << y << ")";
    EXPECT_NEAR(mappedY, toY, 1e-4) << "(" << x << ", " << y << ")";
}

}  // namespace

class ManipulationReplays : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_page->setId(newGuid());
        m_widget->setId(Guid(VLTest::idText(40)));
        m_page->addWidget(m_widget);
        getChannelBoard()->setCurrentPage(m_page);
        // View and widget share one id, which the action gets as its target; this ties the two
        // together for the replay.
        m_view->setId(m_widget->getId());
    }
    // Takes the page off the board so that it does not stay the current one after the test.
    void TearDown() override { getChannelBoard()->setCurrentPage(nullptr); }

    // A received manipulation of the widget whose view has the given bounds.
    std::shared_ptr<ManipulationAction> received(
        const Rect& bounds, std::initializer_list<SequenceData<MatrixData>> samples) {
        // Set before the replay, because the bounds are the starting segment from which each
        // transform is worked out.
        m_view->setBounds(bounds);
        auto action = std::make_shared<ManipulationAction>();
        action->setTargetId(m_widget->getId());
        action->setParentId(m_page->getId());
        for (const auto& sample : samples) action->appendSample(sample);
        // The executor's clock counts ticks while m_now counts milliseconds, hence the factor.
        action->getExecutor()->setClock([this] { return m_now * kTicksPerMillisecond; });
        action->getExecutor()->setTarget(m_view);
        EXPECT_TRUE(action->prepareExecutor());
        return action;
    }

    Matrix4 viewMatrix() const { return m_view->getLocalTransform().getMatrix(); }

    int64_t m_now = 3000000;
    std::shared_ptr<DataModel::Page> m_page = std::make_shared<DataModel::Page>();
    std::shared_ptr<DataModel::ImageWidget> m_widget = std::make_shared<DataModel::ImageWidget>();
    std::shared_ptr<VLRender::View::BaseView> m_view =
        std::make_shared<VLRender::View::BaseView>(nullptr);
};

TEST_F(ManipulationReplays, EachSampleCarriesTheBoundsOntoItsSegment) {
    const auto moved = received(Rect(0, 0, 100, 50), {{0, segment(0, 0, 100, 50), 1000},
                                                      {2, segment(10, 20, 110, 70), 1010}});
    moved->execute();
    EXPECT_TRUE(moved->isExecuted());
    Matrix4 translation;
    translation.translate(10, 20);
    // The segment keeps its length and direction and shifts by (10, 20), so a plain translation is
    // expected, in the widget's data as well as on the view.
    for (const Matrix4& matrix : {viewMatrix(), m_widget->getTransform()}) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix[i], translation[i], 1e-5) << i;
    }

    // Bounds without height make the diagonal a level line of 100. Taking it to an upright one of
    // 200 is a quarter turn with a scale of 2, so (100, 0) lands on (0, 200).
    const auto turned = received(Rect(0, 0, 100, 0), {{0, segment(0, 0, 0, 200), 1000}});
    turned->execute();
    // The shift of the first replay is gone: a new transform replaces the old one and is not added
    // to it.
    expectMaps(viewMatrix(), 0, 0, 0, 0);
    expectMaps(viewMatrix(), 100, 0, 0, 200);
    expectMaps(m_widget->getTransform(), 100, 0, 0, 200);
}

TEST_F(ManipulationReplays, ACancelKeepsTheLastTransform) {
    const auto action = received(Rect(0, 0, 100, 50), {{0, segment(0, 0, 100, 50), 1000},
                                                       {1, segment(5, 5, 105, 55), 1010},
                                                       {3, segment(0, 0, 0, 0), 1020}});
    action->execute();
    EXPECT_EQ(action->getExecutor()->getState(), kExecutorCancelled);
    // The segment of the cancel, all zeros, is not applied. The last move stays, a shift by 5 in
    // both directions, since a cancel here stops the manipulation without undoing it.
    expectMaps(viewMatrix(), 0, 0, 5, 5);
    expectMaps(m_widget->getTransform(), 0, 0, 5, 5);
}

TEST_F(ManipulationReplays, AMoveNotYetDueWaitsForALaterPassInsteadOfHoldingTheThread) {
    const auto action = received(Rect(0, 0, 100, 50), {{0, segment(0, 0, 100, 50), 1000},
                                                       {1, segment(50, 0, 150, 50), 1100},
                                                       {2, segment(60, 0, 160, 50), 1100}});
    action->getExecutor()->enablePacing();
    action->execute();
    EXPECT_EQ(action->getExecutor()->getState(), kExecutorPending);
    EXPECT_EQ(action->getExecutor()->getAppliedCount(), 1u);
    // The move lies 100 ms after the begin and is let through 16 ms early, so 84 is enough.
    m_now += 84;
    action->execute();
    EXPECT_TRUE(action->isExecuted());
    // The shift is 60 and not 50, because the end carries a segment of its own and is applied
    // after the move in the same pass.
    expectMaps(viewMatrix(), 0, 0, 60, 0);
}

TEST_F(ManipulationReplays, WithoutAViewTheActionCannotBePreparedYet) {
    auto action = std::make_shared<ManipulationAction>();
    // An eraser pass prepares without a view, but a manipulation refuses, and it reports that by
    // returning false.
    EXPECT_FALSE(action->prepareExecutor());
    EXPECT_TRUE(action->getExecutor()) << "kept for the widget's view to come";
    EXPECT_FALSE(action->isExecuted());
}
