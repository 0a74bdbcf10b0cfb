#include "core/action/drawing_executor.h"
#include "core/action/drawing_action.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/json_data.h"
#include "render/context.h"
#include "render/gesture/grid_model.h"
#include "render/model_layer.h"
#include "render/transform.h"
#include "render/view/markable_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using DataModel::StylusPoint;

namespace {

struct Sample {
    int type;
    float x;
    int64_t time;
};

}  // namespace

// Replays onto the ink view of a page.
class DrawingReplays : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_page->fromJson(JsonData(VLTest::pageJson(VLTest::idText(1))));
        m_view->setBounds(Rect(0, 0, 2048, 1280));
        m_view->setMarkableLayer(m_page->getMarkableLayer());
        m_view->setOwnerId(m_page->getId());
    }

    // A received stroke of the given samples, its executor bound and on the test's clock.
    std::shared_ptr<DrawingAction> received(std::initializer_list<Sample> samples, bool paced) {
        auto action = std::make_shared<DrawingAction>();
        action->setId(Guid(VLTest::idText(77)));
        action->setPageNo(3);
        action->getPenStyle().setStrokeColor("#ffff0000");
        action->setLocal(false);
        for (const auto& s : samples)
            action->appendSample(SequenceData<StylusPoint>(s.type, StylusPoint(s.x, s.x, 0.5f), s.time));
        m_executor = std::static_pointer_cast<DrawingExecutor>(action->getExecutor());
        m_executor->setClock([this] { return m_now * kTicksPerMillisecond; });
        m_executor->setTarget(m_view);
        EXPECT_TRUE(action->prepareExecutor());
        if (paced) m_executor->enablePacing();
        return action;
    }

    std::vector<StylusPoint> points() const {
        const auto stroke = m_executor->getStroke();
        stroke->lock();
        const auto copy = stroke->getPoints();
        stroke->unlock();
        return copy;
    }

    int64_t m_now = 1000000;
    std::shared_ptr<DrawingExecutor> m_executor;
    std::shared_ptr<DataModel::Page> m_page = std::make_shared<DataModel::Page>();
    std::shared_ptr<VLRender::View::MarkableView> m_view =
        std::make_shared<VLRender::View::MarkableView>(std::make_shared<VLRender::Context>());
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
    EXPECT_FALSE(m_view->getGridModel()->isIndexed(action->getId()));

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

TEST_F(DrawingReplays, WithoutPacingEverySamplePresentIsApplied) {
    const auto action = received({{0, 10, 1000}, {1, 20, 1500}, {1, 21, 1600}}, false);
    action->execute();
    EXPECT_EQ(points().size(), 2u) << "two points closer than 2.0 make one";
    EXPECT_EQ(m_executor->getAppliedCount(), 3u) << "but both samples are consumed";
    action->appendSample(SequenceData<StylusPoint>(2, StylusPoint(40, 40, 0.5f), 1700));
    action->execute();
    EXPECT_TRUE(action->isExecuted());
}

TEST_F(DrawingReplays, ACancelTakesTheLiveStrokeAway) {
    const auto action = received({{0, 10, 1000}, {3, 0, 1050}}, true);
    action->execute();
    EXPECT_EQ(m_executor->getState(), kExecutorCancelled);
    EXPECT_TRUE(action->isExecuted());
    m_view->getLiveLayer()->render(VLRender::Transform());
    EXPECT_EQ(m_view->getLiveLayer()->elementCount(), 0u);
    EXPECT_FALSE(m_view->getGridModel()->isIndexed(action->getId()));
}

TEST_F(DrawingReplays, SamplesOutsideAGestureAreConsumedWithoutEffect) {
    // A move before any begin and a type no peer defines: nothing to draw, nothing to wait for.
    const auto action = received({{1, 5, 900}, {9, 6, 950}, {0, 10, 1000}, {2, 30, 1010}}, true);
    action->execute();
    EXPECT_EQ(m_executor->getState(), kExecutorFinished);
    EXPECT_EQ(points().size(), 2u);
    EXPECT_EQ(points().front().x(), 10.0f);

    // Samples behind the end belong to no stroke: the finished replay stays finished.
    action->appendSample(SequenceData<StylusPoint>(1, StylusPoint(90, 90, 0.5f), 1020));
    action->execute();
    EXPECT_EQ(m_executor->getState(), kExecutorFinished);
    EXPECT_EQ(points().size(), 2u);
}
