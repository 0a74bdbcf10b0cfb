/*
 * Feeds hand-made touch records into a markable view and checks what they leave in its live layer,
 * its committed layer, its grid index and the page's ink layer. A gesture is a begin, then moves,
 * then an end or cancel, and the board's edit mode at the begin decides whether a drawing or an
 * erasing model handles it. The view lets go of that model at the end, so tests that inspect it
 * afterwards take their own pointer while the gesture is open. Views bound in one test share the
 * page's layer, so strokes are told apart by id.
 */
#include "render/view/markable_view.h"

#include "core/action/drawing_action.h"
#include "core/action/drawing_executor.h"
#include "core/action/eraser_action.h"
#include "core/clock.h"
#include "core/datamodel/order_stamp.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/gesture/drawing_gesture_model.h"
#include "render/gesture/erase_gesture_model.h"
#include "render/gesture/grid_model.h"
#include "render/gesture/single_touch_info.h"
#include "render/model_layer.h"
#include "render/transform.h"
#include "render/view/action_status_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace VLRender;
using VLCore::Point;
using VLCore::Rect;
using VLCore::DataModel::Stroke;
using VLCore::DataModel::StylusPoint;
using VLRender::Gesture::SingleTouchInfo;
using VLRender::View::MarkableView;

namespace {

// States used here are 0 for begin, 1 for move, 2 for end and 3 for cancel. Pressure is fixed at
// 0.5, which the ink width sums further down rely on. Time defaults to 0, so only a test that
// passes times can say anything about the age of a touch.
SingleTouchInfo record(int state, float x, float y, int64_t time = 0) {
    SingleTouchInfo info;
    info.state = state;
    info.point = Point(x, y, 0.5f);
    info.time = time;
    return info;
}

// The order is passed in rather than taken from the clock, so a test can add strokes in a
// different sequence from their order. An empty list is allowed and gives a finished stroke
// without points, which the eraser test then fills itself.
std::shared_ptr<Stroke> finishedStroke(uint32_t order, int pageNumber,
                                       std::initializer_list<std::pair<float, float>> points) {
    auto stroke = std::make_shared<Stroke>();
    stroke->setId(VLCore::newGuid());
    stroke->setOrder(order);
    stroke->setPageNumber(pageNumber);
    for (const auto& p : points) stroke->addPoint(StylusPoint(p.first, p.second, 0.5f), false);
    stroke->finish();
    return stroke;
}

// A page of the default board shown on its own markable view, as the page view binds it.
class MarkableViewTest : public VLTest::EngineFixture {
protected:
    // Ink mode is set for every test because the eraser tests change it on the same board; they
    // switch before their first touch, since the mode picks the gesture model.
    void SetUp() override {
        EngineFixture::SetUp();
        m_page = VLTest::numberedPage(1, 3);
        board().setCurrentPage(m_page);
        board().setEditMode(0, VLCore::kEditInk);
    }
    // The board is reached through a global getter, so the page is taken off it before the
    // fixture's own members go.
    void TearDown() override { board().setCurrentPage(nullptr); }

    VLCore::ChannelBoard& board() { return *VLCore::getChannelBoard(); }

    // With the default of -1 the view shows the strokes of every page number; another value
    // filters what gets a committed element. The owner id is what a drawing action later carries
    // as its target id.
    std::shared_ptr<MarkableView> bind(int pageNumber = -1) {
        auto view = std::make_shared<MarkableView>(m_context);
        view->setBounds(Rect(0, 0, 2048, 1280));
        view->setPageNumber(pageNumber);
        view->setMarkableLayer(m_page->getMarkableLayer());
        view->setOwnerId(m_page->getId());
        return view;
    }

    // Draws a finished stroke through the view, as the detector would feed it.
    std::shared_ptr<Stroke> draw(MarkableView& view, std::initializer_list<Point> points) {
        // The position in the list decides the state: three points are sent as 0, 1, 2 and two
        // points as 0, 2. The check for the first point comes last and wins, so a single point
        // would send only a begin and leave the stroke open; callers pass at least two.
        int state = 0;
        std::shared_ptr<Stroke> stroke;
        size_t i = 0;
        for (const Point& p : points) {
            SingleTouchInfo info = record(state, p.getX(), p.getY());
            if (++i == points.size()) info.state = 2;
            if (i == 1) info.state = 0;
            view.onSingleTouch(info);
            // The stroke has to be fetched right after the begin: once the end is handled, the
            // view returns no gesture model to ask.
            if (i == 1)
                stroke =
                    std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(view.getGestureModel())
                        ->getStroke();
            state = 1;
        }
        return stroke;
    }

    // Nothing here calls init() on this context, because these tests read counts and models and no
    // pixels.
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<VLCore::DataModel::Page> m_page;
};

}  // namespace

TEST_F(MarkableViewTest, LocalStrokeShowsLiveAndStaysThereWhileLoadedOnesAreCommittedInOrder) {
    auto layer = m_page->getMarkableLayer();
    // The stroke with the higher order is added first, and the third one belongs to page 2, so the
    // layer holds three strokes of which two are for page 1.
    const auto later = finishedStroke(20, 1, {{10, 10}, {50, 50}});
    const auto earlier = finishedStroke(10, 1, {{10, 10}, {60, 60}});
    const auto otherPage = finishedStroke(5, 2, {{10, 10}, {60, 60}});
    for (const auto& s : {later, earlier, otherPage}) layer->addStroke(s);

    const auto all = bind();
    EXPECT_EQ(all->getCommittedLayer()->elementCount(), 3u);
    const auto pageOne = bind(1);
    EXPECT_EQ(pageOne->getCommittedLayer()->elementCount(), 2u) << "page 2's stroke gets none";
    EXPECT_EQ(pageOne->getStrokes().size(), 3u) << "but stays in the layer";

    // The local stroke raises only the live count, to 1, while the committed count stays at the 2
    // loaded strokes. Finishing it does not move it across, yet it is already in the grid index
    // and in the page's layer as the same object.
    const auto stroke = draw(*pageOne, {Point(100, 100), Point(120, 100), Point(140, 100)});
    EXPECT_EQ(pageOne->getLiveLayer()->elementCount(), 1u);
    EXPECT_EQ(pageOne->getCommittedLayer()->elementCount(), 2u);
    EXPECT_TRUE(stroke->isFinished());
    EXPECT_TRUE(pageOne->getGridModel()->isIndexed(stroke->getId()));
    EXPECT_EQ(layer->findStroke(stroke->getId()), stroke) << "the page's document layer";
    EXPECT_EQ(pageOne->getGestureModel(), nullptr);
}

TEST_F(MarkableViewTest, InkGestureSamplesPointsAndOrderStamp) {
    const auto view = bind();
    // The stroke takes its order from the clock at the begin, so the exact value can't be known.
    // Reading the stamp just before and just after the touch brackets it.
    const uint32_t before = VLCore::DataModel::orderStampAt(VLCore::nowMilliseconds());
    SingleTouchInfo begin = record(0, 100, 100);
    view->onSingleTouch(begin);
    const uint32_t after = VLCore::DataModel::orderStampAt(VLCore::nowMilliseconds());
    const auto model =
        std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(view->getGestureModel());
    ASSERT_NE(model, nullptr);
    const auto stroke = model->getStroke();
    const auto action = model->getAction();
    EXPECT_GE(stroke->getOrder(), before);
    EXPECT_LE(stroke->getOrder(), after);
    // Stroke and action share one id, which ties the ink in the layer to the action that describes
    // it.
    EXPECT_EQ(stroke->getId(), action->getId());
    EXPECT_EQ(action->getTargetId(), m_page->getId());
    EXPECT_EQ(stroke->getPointCount(), 1) << "the pen-down point starts the stroke";

    // This point is about 1.41 from the start (1 across, 1 down), so it falls under the 2.0 limit.
    // The action still records both moves, giving 3 samples with the begin, while the stroke keeps
    // its single point.
    SingleTouchInfo nearMove = record(1, 101, 101);
    SingleTouchInfo firstMove = record(1, 100, 100);
    view->onSingleTouch(firstMove);
    view->onSingleTouch(nearMove);
    EXPECT_EQ(action->sampleCount(), 3u);
    EXPECT_EQ(stroke->getPointCount(), 1) << "a move under 2.0 adds no point";
    SingleTouchInfo end = record(2, 100, 100);
    view->onSingleTouch(end);
    // Index 3 is the fourth sample: begin, two moves, end.
    EXPECT_EQ(action->sampleAt(3).getType(), 2);
    EXPECT_TRUE(stroke->isFinished());
}

TEST_F(MarkableViewTest, BeginThenEndAtOnePointGivesAFinishedOnePointStroke) {
    const auto view = bind();
    SingleTouchInfo begin = record(0, 300, 300);
    view->onSingleTouch(begin);
    const auto model =
        std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(view->getGestureModel());
    SingleTouchInfo end = record(2, 300, 300);
    view->onSingleTouch(end);
    // The end is recorded as a sample of its own but adds no second point at the same place, so a
    // tap gives two samples and one point.
    const auto action = model->getAction();
    ASSERT_EQ(action->sampleCount(), 2u);
    EXPECT_EQ(action->sampleAt(0).getType(), 0);
    EXPECT_EQ(action->sampleAt(1).getType(), 2);
    EXPECT_EQ(model->getStroke()->getPointCount(), 1);
    EXPECT_TRUE(model->getStroke()->isFinished());
}

TEST_F(MarkableViewTest, LocalStrokeHoldsThePointsEveryReceiverReplays) {
    const auto local = bind();
    std::shared_ptr<Gesture::DrawingGestureModel> model;
    // The second record is only 1 away from the first, under the 2.0 limit, so the local stroke
    // and the replay must both thin it out in the same way. The rest are far enough apart to
    // count.
    const struct {
        int state;
        float x, y;
    } records[] = {{0, 100, 100}, {1, 101, 100}, {1, 150, 100}, {1, 200, 130}, {2, 240, 130}};
    for (const auto& r : records) {
        SingleTouchInfo info = record(r.state, r.x, r.y);
        local->onSingleTouch(info);
        // Only the first pass fills the pointer, since the model can no longer be fetched after
        // the last record ends the gesture.
        if (!model)
            model =
                std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(local->getGestureModel());
    }
    ASSERT_NE(model, nullptr);

    // What a receiver makes of the same samples.
    const auto sent = model->getAction();
    // Both views are bound to the same page layer, so the received action gets an id of its own
    // instead of that of the local stroke. Marking it as not local makes it stand for an action
    // from another participant.
    auto received = std::make_shared<VLCore::DrawingAction>();
    received->setId(VLCore::newGuid());
    received->setLocal(false);
    for (unsigned i = 0; i < sent->sampleCount(); ++i) received->appendSample(sent->sampleAt(i));
    const auto executor =
        std::static_pointer_cast<VLCore::DrawingExecutor>(received->getExecutor());
    const auto remote = bind();
    // The target is set before the executor is prepared, and execute() runs only after the
    // preparation has succeeded.
    executor->setTarget(remote);
    ASSERT_TRUE(received->prepareExecutor());
    received->execute();
    ASSERT_TRUE(received->isExecuted());

    // The points are copied out under the stroke's lock, so the comparison works on plain pairs
    // and holds no lock.
    const auto pointsOf = [](VLCore::DataModel::Stroke& stroke) {
        std::vector<std::pair<float, float>> points;
        stroke.lock();
        for (const auto& p : stroke.getPoints()) points.emplace_back(p.x(), p.y());
        stroke.unlock();
        return points;
    };
    const auto expected = pointsOf(*executor->getStroke());
    // Pins the replay to a known first point, so that two lists which are wrong in the same way at
    // the start don't pass as equal.
    ASSERT_EQ(expected.front(), std::make_pair(100.0f, 100.0f));
    EXPECT_EQ(pointsOf(*model->getStroke()), expected);
}

TEST_F(MarkableViewTest, CancelledStrokeLeavesTheViewButStaysInTheLayer) {
    const auto view = bind();
    SingleTouchInfo begin = record(0, 100, 100);
    view->onSingleTouch(begin);
    const auto model =
        std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(view->getGestureModel());
    SingleTouchInfo move = record(1, 150, 100);
    view->onSingleTouch(move);
    SingleTouchInfo cancel = record(3, 150, 100);
    view->onSingleTouch(cancel);
    // The live count is read after a render of that layer; the test says nothing about the moment
    // between the cancel and that frame.
    view->getLiveLayer()->render(Transform());
    EXPECT_EQ(view->getLiveLayer()->elementCount(), 0u);
    EXPECT_TRUE(model->getStroke()->isFinished());
    EXPECT_EQ(model->getAction()->lastSampleType(), 3) << "closing cancel sample";
    // A cancel takes the stroke off the view only. It is closed like any other and can still be
    // found in the page's layer by its id.
    EXPECT_NE(m_page->getMarkableLayer()->findStroke(model->getStroke()->getId()), nullptr);
}

TEST_F(MarkableViewTest, TakeoverOnlyFromATouchThatBarelyMovedEarly) {
    const auto view = bind();
    SingleTouchInfo begin = record(0, 100, 100, 1000);
    view->onSingleTouch(begin);
    EXPECT_TRUE(view->allowsGestureTakeover()) << "no move yet, whatever its age";
    SingleTouchInfo right = record(1, 110, 100, 1100);
    view->onSingleTouch(right);
    EXPECT_TRUE(view->allowsGestureTakeover());
    // The finger is back at its start and has travelled only 20 in all, so the refusal here comes
    // from the 500 ms since the begin and not from distance.
    SingleTouchInfo back = record(1, 100, 100, 1500);
    view->onSingleTouch(back);
    EXPECT_FALSE(view->allowsGestureTakeover()) << "500 ms after the begin";
    SingleTouchInfo end = record(2, 100, 100, 1500);
    view->onSingleTouch(end);

    // A second gesture starts with a fresh begin, so its age counts from 2000. At 10 ms it is
    // early enough, which leaves the travel of 51 as the only ground for refusing.
    SingleTouchInfo again = record(0, 100, 100, 2000);
    view->onSingleTouch(again);
    SingleTouchInfo far = record(1, 151, 100, 2010);
    view->onSingleTouch(far);
    EXPECT_FALSE(view->allowsGestureTakeover()) << "travel 51";
}

TEST_F(MarkableViewTest, EraserRemovesStrokesUnderItsSquareOnceAndShowsTheLocalBadge) {
    const auto view = bind();
    // Points every 50 from x 100 to 1100 give 21 samples along y = 500. They are added with the
    // stroke already finished, before the view gets it.
    auto across = finishedStroke(0, 1, {});
    for (float x = 100; x <= 1100; x += 50) across->addPoint(StylusPoint(x, 500, 0.5f), false);
    view->addStroke(across);
    // Dots beyond the square's right edge (x = 332) and bottom edge (y = 232) by a little more
    // than their ink's half width (thickness 3 times pressure 0.5), and on its other two edges.
    const auto onRight = finishedStroke(1, 1, {{333.6f, 200}});
    const auto onBottom = finishedStroke(2, 1, {{300, 233.6f}});
    const auto onLeft = finishedStroke(3, 1, {{268, 200}});
    const auto onTop = finishedStroke(4, 1, {{300, 168}});
    for (const auto& s : {onRight, onBottom, onLeft, onTop}) view->addStroke(s);

    board().setEditMode(0, VLCore::kEditEraser);
    SingleTouchInfo begin = record(0, 300, 150);
    view->onSingleTouch(begin);
    const VLCore::Guid me = VLIO::VelorinService::instance().getSender();
    // The badge is a subview named by the sender's id, which is how it is found here and how its
    // removal is checked at the end.
    const auto badge = std::dynamic_pointer_cast<View::ActionStatusView>(view->getNamedSubview(me));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getKind(), 6);
    // Element 13 of the matrix is the vertical translation, here the y of the begin.
    EXPECT_EQ(badge->getLocalTransform().getMatrix()[13], 150.0f);
    const auto model =
        std::dynamic_pointer_cast<Gesture::EraseGestureModel>(view->getGestureModel());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->getErasedStrokes().empty()) << "no erase at the begin";

    SingleTouchInfo move = record(1, 300, 200);
    view->onSingleTouch(move);
    // Centred on (300, 200), the square spans x 268 to 332 and y 168 to 232. The dot at x 333.6
    // has ink reaching back 1.5 to 332.1, so it is missed by 0.1, and the one at y 233.6 is missed
    // by the same amount below. The dots at x 268 and y 168 lie on the edges and are taken.
    const auto strokes = view->getStrokes();
    EXPECT_EQ(strokes.count(onLeft->getId()), 0u);
    EXPECT_EQ(strokes.count(onTop->getId()), 0u);
    EXPECT_EQ(strokes.count(onRight->getId()), 1u);
    EXPECT_EQ(strokes.count(onBottom->getId()), 1u);

    // On its way down it crosses the dot below the first square; its square ends above y 500.
    SingleTouchInfo away = record(1, 300, 440);
    // The way from y 200 to 440 sweeps over the dot at (300, 233.6), although neither end square
    // covers it. The dot on the right stays 0.1 outside the whole sweep.
    view->onSingleTouch(away);
    EXPECT_EQ(view->getStrokes().count(onBottom->getId()), 0u);
    EXPECT_EQ(view->getStrokes().count(onRight->getId()), 1u);
    // An erase runs only once the eraser is 32 from the place of the last one. From 440 to 471 is
    // 31, so the stroke survives even though the square would reach down to 503; one unit more and
    // it goes.
    SingleTouchInfo near = record(1, 300, 471);  // 31 on: its square would reach y 500
    view->onSingleTouch(near);
    EXPECT_EQ(view->getStrokes().count(across->getId()), 1u);
    SingleTouchInfo hit = record(1, 300, 472);  // 32 on
    view->onSingleTouch(hit);
    EXPECT_EQ(view->getStrokes().count(across->getId()), 0u);
    SingleTouchInfo further = record(1, 1100, 500);  // over the rest of it: nothing more
    view->onSingleTouch(further);
    SingleTouchInfo end = record(2, 1100, 500);
    view->onSingleTouch(end);
    // The dot on the right is absent from the set because the later moves never come near it.
    EXPECT_EQ(model->getErasedStrokes(),
              (std::set<VLCore::Guid>{across->getId(), onLeft->getId(), onTop->getId(),
                                      onBottom->getId()}));
    view->render(Transform());
    EXPECT_EQ(view->getNamedSubview(me), nullptr) << "the badge goes with the end";
    // An erased stroke must leave the grid index too, not just the layer.
    EXPECT_FALSE(view->getGridModel()->isIndexed(across->getId()));
}

// The eraser takes the ink a user sees: between a stroke's samples, as wide as it is drawn, and
// along the eraser's own way from one erase to the next. The eraser's square is 64 wide; a stroke
// of three samples runs along y = 500.
TEST_F(MarkableViewTest, TheEraserTakesInkBetweenSamplesWithinItsWidth) {
    // Half the eraser is 32. At y 458 its lower edge is 490, where ink of thickness 20 starts, and
    // at 457 it stops at 489. Thin ink starts at 498.5, below the 497 reached from 465. Past the
    // end, the square starts at x 1102 and the ink stops at 1101.5. In the one-move case the
    // squares at 420 and 620 cover 388 to 452 and 588 to 652, so only the way between them meets y
    // 500.
    const struct {
        const char* name;
        float thickness;
        // The eraser's samples after it is put down at the first one.
        std::vector<Point> eraser;
        bool erased;
    } cases[] = {
        {"crossed between samples", 3, {Point(850, 300), Point(850, 500), Point(850, 700)}, true},
        {"crossed at a sample", 3, {Point(600, 300), Point(600, 500), Point(600, 700)}, true},
        {"crossed in one move between erases",
         3,
         {Point(850, 380), Point(850, 420), Point(850, 620)},
         true},
        {"dragged along it", 3, {Point(200, 500), Point(1000, 500)}, true},
        // The ink of thickness 20 at pressure 0.5 reaches 10 beside its line.
        {"touching its edge", 20, {Point(850, 300), Point(850, 458)}, true},
        {"beside its edge", 20, {Point(850, 300), Point(850, 457)}, false},
        {"beside a thin one", 3, {Point(850, 300), Point(850, 465)}, false},
        {"beyond its end", 3, {Point(1134, 300), Point(1134, 700)}, false},
    };
    board().setEditMode(0, VLCore::kEditEraser);
    // Each case binds a new view to the same page layer, and strokes that were missed may still be
    // there, so the check looks for its own stroke by id and not at a total.
    for (const auto& c : cases) {
        const auto view = bind();
        auto stroke = finishedStroke(0, 1, {{100, 500}, {600, 500}, {1100, 500}});
        VLCore::DataModel::PenStyle pen;
        pen.setStrokeThickness(c.thickness);
        stroke->setPenStyle(pen);
        view->addStroke(stroke);
        for (size_t i = 0; i < c.eraser.size(); ++i) {
            SingleTouchInfo sample = record(i == 0 ? 0 : 1, c.eraser[i].getX(), c.eraser[i].getY());
            view->onSingleTouch(sample);
        }
        // The end repeats the last position, so it brings no new ground under the eraser.
        SingleTouchInfo end = record(2, c.eraser.back().getX(), c.eraser.back().getY());
        view->onSingleTouch(end);
        EXPECT_EQ(view->getStrokes().count(stroke->getId()) == 0, c.erased) << c.name;
    }
}

TEST_F(MarkableViewTest, DrawingShowsNoBadge) {
    const auto view = bind();
    draw(*view, {Point(100, 100), Point(200, 100)});
    // This gesture is left open on purpose: a badge would be up during a touch, so looking only
    // after the end would prove little.
    SingleTouchInfo begin = record(0, 300, 300);
    view->onSingleTouch(begin);
    EXPECT_EQ(view->getNamedSubview(VLIO::VelorinService::instance().getSender()), nullptr);
}

// Remote strokes reach the view on the executor thread while the GUI thread erases.
TEST_F(MarkableViewTest, ConcurrencyStrokesAddedWhileErasing) {
    const auto view = bind();
    board().setEditMode(0, VLCore::kEditEraser);
    // The strokes start at x 0, 40 and so on to 1960, then again from 0, all at y 300. The moves
    // below visit the same places, so adding and erasing meet on the same ink.
    std::thread executor([&] {
        for (int i = 0; i < 200; ++i)
            view->addStroke(finishedStroke(i, 1, {{float(i % 50) * 40, 300}, {1000, 310}}));
    });
    SingleTouchInfo begin = record(0, 0, 300);
    view->onSingleTouch(begin);
    for (int i = 0; i < 200; ++i) {
        SingleTouchInfo move = record(1, float(i % 50) * 40, 300);
        view->onSingleTouch(move);
    }
    // The thread uses the view through a reference, so it is joined before the view can go away
    // and before the strokes are counted.
    executor.join();
    SingleTouchInfo end = record(2, 0, 300);
    view->onSingleTouch(end);
    // How many strokes are erased depends on how the threads interleave, so only the upper bound
    // of the 200 added is certain.
    EXPECT_LE(view->getStrokes().size(), 200u);
}
