/*
 * Drives the action detector of a main screen with made-up pointer input and checks what reaches
 * views, strokes, widgets and notifications. The fixture sets up a board with a page in ink mode;
 * send() builds one input and hands it to the detector, which finds a target, keeps a track for
 * each pressed pointer and decides between tap, single touch and manipulation. A ProbeView over
 * the whole page records what it is given. Other tests look at the page's own markable view, its
 * handles, or the screen's widget scene. Many check that no track is left, since a leftover would
 * affect the next touch.
 */
#include "render/gesture/action_detector.h"

#include "core/action/drawing_action.h"
#include "core/action/eraser_action.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "core/pipeline/touch_input_data.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/gesture/drawing_gesture_model.h"
#include "render/gesture/erase_gesture_model.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/input_track.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/scene/widget_scene.h"
#include "render/view/handle_container_view.h"
#include "render/view/markable_view.h"
#include "render/view/second_handle_view.h"
#include "render/view/single_page_view.h"
#include "render/view/widget_container_view.h"
#include "render/view/widget_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VLRender;
using VLCore::Point;
using VLCore::TouchInputData;

namespace {

constexpr int kSourceRightButton = 8;

// A view that records what the detector hands it.
class ProbeView : public View::BaseView {
public:
    explicit ProbeView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {
        m_touchEnabled = true;
        // As large as the main screen made in SetUp(), so each point the tests send falls on the
        // probe.
        setBounds(VLCore::Rect(0, 0, 2048, 1280));
    }
    // Stores a copy, so an entry keeps the state of its own call even if the caller changes the
    // info afterwards.
    void onSingleTouch(Gesture::SingleTouchInfo& info) override { touches.push_back(info); }
    void onManipulation(Gesture::ManipulationInfo& info) override { manipulations.push_back(info); }
    void onTap(int) override { ++taps; }

    std::vector<Gesture::SingleTouchInfo> touches;
    std::vector<Gesture::ManipulationInfo> manipulations;
    int taps = 0;
};

// A text block's view as the base sees it: kind 4 with its widget.
class TextBlockView : public View::WidgetView {
public:
    TextBlockView(std::shared_ptr<Context> context,
                  std::shared_ptr<VLCore::DataModel::TextWidget> widget)
        : WidgetView(std::move(context)), m_widget(std::move(widget)) {
        // Binds the member and not the parameter, which was moved from above and is null by now.
        bindWidget(m_widget);
    }
    int getWidgetKind() const override { return View::kWidgetText; }
    std::shared_ptr<VLCore::DataModel::BaseWidget> getWidget() const override { return m_widget; }

private:
    std::shared_ptr<VLCore::DataModel::TextWidget> m_widget;
};

// A board showing a page on its main screen; inputs arrive in scene units, already mapped.
class DetectorTest : public VLTest::EngineFixture {
protected:
    // The base class comes first. The input chain, page and edit mode are in place before the
    // screen is created, because the lines after that already fetch its detector and the view of
    // its page.
    void SetUp() override {
        EngineFixture::SetUp();
        VLIO::VelorinService::instance().setConfig(
            "LocalInputChain", VLTest::sourcePath("config/localInputChain.json").c_str());
        board().setCurrentPage(VLTest::numberedPage(1, 3));
        board().setEditMode(0, VLCore::kEditInk);
        m_screen = board().createMainScreen(0, "PRIMARY", 2048, 1280, m_context);
        ASSERT_NE(m_screen, nullptr);
        m_detector = m_screen->getActionDetector();
        ASSERT_NE(m_detector, nullptr);
        EXPECT_EQ(m_detector->getName(), "ActionDetector");
        m_pageView = m_screen->getPageScene()->getPageView();
        // The views go through a frame before any input arrives; addProbe() renders again for the
        // same reason after adding its view.
        m_pageView->render(Transform());
    }
    // Board and service are reached through global accessors, so what SetUp() put there is taken
    // out again before the next test can meet it. The screen goes before the page it shows.
    void TearDown() override {
        board().releaseScreen("PRIMARY");
        board().setCurrentPage(nullptr);
        VLIO::VelorinService::instance().setConfig("LocalInputChain", "");
    }

    VLCore::ChannelBoard& board() { return *VLCore::getChannelBoard(); }

    // The gestures are registered for ink mode only. A test that has switched to another mode must
    // switch back before it expects the probe to react.
    std::shared_ptr<ProbeView> addProbe(std::initializer_list<int> kinds) {
        auto probe = std::make_shared<ProbeView>(m_context);
        for (int kind : kinds) probe->registerGesture(VLCore::kEditInk, kind);
        m_pageView->addSubview(probe);
        m_pageView->render(Transform());
        return probe;
    }

    // Events are 0 down, 1 move, 2 up, 3 cancel, 9 hover and 10 wheel; sources include 1 stylus, 2
    // touch, 4 mouse and 48 wheel. With the default time all inputs fall on the same millisecond,
    // so time limits matter only where a test passes its own times.
    bool send(int id, int event, float x, float y, int64_t time = 1000, int source = 4) {
        TouchInputData input;
        input.setId(id);
        input.setEvent(event);
        input.setPoint(x, y, 0.5f);
        input.setTimestamp(time);
        input.setSource(source);
        input.markConsumed();
        return m_detector->process(&input);
    }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<MainScreen> m_screen;
    std::shared_ptr<ActionDetector> m_detector;
    std::shared_ptr<View::SinglePageView> m_pageView;
};

}  // namespace

TEST_F(DetectorTest, ReleaseCloserThanTwoUnitsIsATap) {
    const auto probe = addProbe({kGestureSingleTouch, kGestureTap});
    // The limit holds for each axis by itself: (1.9, 1.9) is still a tap although the distance is
    // about 2.7, while exactly 2.0 on one axis is not.
    const struct {
        float dx, dy;
        bool tap;
    } cases[] = {{1.9f, 1.9f, true}, {2.0f, 0.0f, false}, {0.0f, 2.0f, false}, {-1.9f, 0.0f, true}};
    for (const auto& c : cases) {
        probe->touches.clear();
        probe->taps = 0;
        send(1, 0, 500, 500);
        send(1, 2, 500 + c.dx, 500 + c.dy);
        EXPECT_EQ(probe->taps, c.tap ? 1 : 0) << c.dx << "," << c.dy;
        // One entry for the press and one for the release, so a tap comes in addition to the touch
        // and does not replace it.
        ASSERT_EQ(probe->touches.size(), 2u);
        EXPECT_EQ(probe->touches[1].state, 2) << "the touch ends either way";
        EXPECT_EQ(m_detector->trackCount(), 0u);
        EXPECT_EQ(m_detector->getTarget(), nullptr) << "a new touch hit-tests afresh";
    }
}

TEST_F(DetectorTest, StylusBlocksTouchAndMouseUntilItsEndOrCancel) {
    const auto probe = addProbe({kGestureSingleTouch});
    for (int lift : {2, 3}) {
        EXPECT_TRUE(send(1, 0, 100, 100, 1000, 1));
        // A blocked press returns false and leaves no track, so the stylus stroke goes on
        // undisturbed.
        EXPECT_FALSE(send(2, 0, 300, 300, 1000, 2)) << "touch";
        EXPECT_FALSE(send(3, 0, 300, 300, 1000, 4)) << "mouse";
        EXPECT_EQ(m_detector->trackCount(), 1u);
        EXPECT_TRUE(send(1, lift, 150, 100, 1000, 1));
        EXPECT_TRUE(send(3, 0, 300, 300, 1000, 4)) << "lifted by " << lift;
        // Ends the mouse touch, so the second round again starts without a track.
        send(3, 2, 310, 300, 1000, 4);
    }
    EXPECT_EQ(m_detector->trackCount(), 0u);
}

// Time is read from the stamps of arriving input: pointer 1 was last heard at 1000, and it takes
// input from pointer 2 to show that it has gone silent. The touch then ends at pointer 1's own
// last x, 120, and not at the 300 of the input that exposed it.
TEST_F(DetectorTest, SilentTrackEndsAfterMoreThan5000MillisecondsOfAnotherPointer) {
    const auto probe = addProbe({kGestureSingleTouch, kGestureManipulation});
    send(1, 0, 100, 100, 1000);
    send(1, 1, 120, 100, 1000);
    send(2, 1, 300, 300, 6000);  // an untracked move: ignored, but sweeps
    EXPECT_EQ(m_detector->trackCount(), 1u) << "exactly 5000 ms stays";
    send(2, 1, 300, 300, 6001);
    EXPECT_EQ(m_detector->trackCount(), 0u) << "5001 ms ends it";
    ASSERT_FALSE(probe->touches.empty());
    EXPECT_EQ(probe->touches.back().state, 2);
    EXPECT_FLOAT_EQ(probe->touches.back().point.getX(), 120.0f) << "at its last position";
}

TEST_F(DetectorTest, HoverAndWheelMakeNoTracksAndUntrackedPointersAreIgnored) {
    const auto probe = addProbe({kGestureSingleTouch});
    EXPECT_TRUE(send(1, 9, 100, 100));
    EXPECT_TRUE(send(1, 10, 100, 100, 1000, 48));
    // A move without a press before it: reported as handled, but it starts nothing.
    EXPECT_TRUE(send(1, 1, 100, 100));
    EXPECT_EQ(m_detector->trackCount(), 0u);
    EXPECT_TRUE(probe->touches.empty());
}

TEST_F(DetectorTest, EarlySecondFingerTakesOverTheStrokeLateOneIsAbsorbed) {
    // The probe takes manipulations only, so a single finger draws on the page's markable view,
    // and the tests can watch the stroke through its gesture model.
    const auto probe = addProbe({kGestureManipulation});
    const auto markable = m_pageView->getMarkableView();
    send(1, 0, 100, 100, 1000);
    send(1, 1, 110, 100, 1100);
    // The first finger has travelled only 10 units, so the second one turns the stroke into a
    // two-finger gesture.
    send(2, 0, 400, 400, 1200);
    send(1, 1, 130, 100, 1250);
    EXPECT_EQ(m_detector->getGestureState(), ActionDetector::kManipulation);
    // The second finger's press gives the begin, the first finger's move to 130 gives the update.
    ASSERT_EQ(probe->manipulations.size(), 2u);
    const auto& begin = probe->manipulations[0];
    EXPECT_EQ(begin.state, 0);
    ASSERT_EQ(begin.points.size(), 2u);
    // The begin uses 100, where the first finger went down, and not 110, where it was by then, so
    // the distance already covered is not lost to the manipulation.
    EXPECT_FLOAT_EQ(begin.points.front().getX(), 100.0f) << "where the first finger went down";
    EXPECT_FLOAT_EQ(begin.points.back().getX(), 400.0f);
    EXPECT_EQ(probe->manipulations[1].state, 1);
    EXPECT_EQ(markable->getGestureModel(), nullptr) << "the stroke was cancelled";
    send(1, 2, 130, 100, 1300);
    EXPECT_EQ(probe->manipulations.back().state, 2);
    // The manipulation ended when the first finger lifted. This only removes the second track, so
    // the next part starts from nothing.
    send(2, 2, 400, 400, 1300);

    probe->manipulations.clear();
    send(1, 0, 100, 100, 2000);
    send(1, 1, 160, 100, 2100);  // travel 60
    // Again 200 ms after the first press, as in the part above, but the finger has travelled 60
    // units instead of 10. The distance makes the difference: the stroke is kept and the second
    // finger gives the probe nothing.
    send(2, 0, 400, 400, 2200);
    EXPECT_TRUE(probe->manipulations.empty());
    EXPECT_NE(markable->getGestureModel(), nullptr) << "the stroke goes on";
    EXPECT_EQ(m_detector->getGestureState(), ActionDetector::kSingleTouch);
}

TEST_F(DetectorTest, OfThreeFingersTheThirdLiftsAsAMoveOneOfTheFirstTwoEnds) {
    const auto probe = addProbe({kGestureManipulation});
    send(1, 0, 100, 100);
    send(2, 0, 200, 200);
    send(3, 0, 300, 300);
    send(3, 2, 300, 300);
    // The begin comes with the second finger; the third adds one update when it goes down and one
    // when it lifts.
    ASSERT_EQ(probe->manipulations.size(), 3u);
    EXPECT_EQ(probe->manipulations[1].state, 1) << "third finger down";
    EXPECT_EQ(probe->manipulations[2].state, 1) << "third finger up";
    // The second finger is one of the pair that began the gesture, so lifting it ends the
    // manipulation and the detector is idle even though the first finger is still down.
    send(2, 2, 200, 200);
    EXPECT_EQ(probe->manipulations.back().state, 2);
    EXPECT_EQ(m_detector->getGestureState(), ActionDetector::kIdle);
}

TEST_F(DetectorTest, ResetDropsTheTargetAndTheGesture) {
    addProbe({kGestureSingleTouch});
    send(1, 0, 100, 100);
    EXPECT_NE(m_detector->getTarget(), nullptr);
    // Setting the page already shown is enough to reset the detector. The press at (100, 100)
    // never gets its release, so nothing else would clear it.
    board().getMainScreen()->setPage(board().getCurrentPage());
    EXPECT_EQ(m_detector->getTarget(), nullptr);
    EXPECT_EQ(m_detector->getGestureState(), ActionDetector::kIdle);
    EXPECT_EQ(m_detector->trackCount(), 0u);
}

// A gesture cut off where no end can follow: on every board its action must close where the
// pointer last was, or the others keep an unfinished stroke.
TEST_F(DetectorTest, StrokeCutOffEndsAtItsLastSampleOnTheWireAndOnTheBoard) {
    const struct {
        const char* cut;
        std::function<void()> apply;
    } cuts[] = {
        {"detector reset", [&] { m_detector->reset(); }},
        {"tracks cleared", [&] { m_detector->clearTracks(); }},
        // Last: they replace the page view the other cases draw on.
        {"page change", [&] { m_screen->setPage(board().getCurrentPage()); }},
        // The page read again from the service was made before the stroke and lacks it; the
        // others have it, as it went to them when it was cut.
        {"page read again",
         [&] {
             const auto reread = VLTest::numberedPage(1, 3);
             board().setCurrentPage(reread);
             m_screen->setPage(reread);
         }},
    };
    for (const auto& c : cuts) {
        // Fetched anew in each round, because the page changes replace the page view and
        // m_pageView would be the old one.
        const auto markable = m_screen->getPageScene()->getPageView()->getMarkableView();
        send(1, 0, 100, 100);
        send(1, 1, 150, 100);
        send(1, 1, 200, 120);
        const auto model =
            std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(markable->getGestureModel());
        ASSERT_NE(model, nullptr) << c.cut;
        // The action and the stroke are held from here on, because the cut takes the gesture model
        // away from the view and they could no longer be reached through it.
        const auto action = model->getAction();
        const auto stroke = model->getStroke();
        c.apply();

        // The press, two moves and the end that the cut itself adds. The end has no input of its
        // own, so it repeats the position of the last move, (200, 120).
        ASSERT_EQ(action->sampleCount(), 4u) << c.cut;
        const auto end = action->sampleAt(3);
        EXPECT_EQ(end.getType(), 2) << c.cut;
        EXPECT_EQ(end.getData().x(), 200.0f) << c.cut;
        EXPECT_EQ(end.getData().y(), 120.0f) << c.cut;
        EXPECT_TRUE(stroke->isFinished()) << c.cut;
        // The points are copied under the stroke's lock, so the checks can use the copy after
        // unlocking.
        stroke->lock();
        const auto points = stroke->getPoints();
        stroke->unlock();
        ASSERT_FALSE(points.empty()) << c.cut;
        EXPECT_EQ(points.back().x(), 200.0f) << c.cut;
        // Looks in the page that is current after the cut. In the last case that page was built
        // without the stroke, so finding it there shows that the cut added it.
        EXPECT_NE(board().getCurrentPage()->getMarkableLayer()->findStroke(stroke->getId()),
                  nullptr)
            << c.cut << ": kept like any finished stroke";
        EXPECT_EQ(markable->getGestureModel(), nullptr) << c.cut;
        EXPECT_EQ(m_detector->trackCount(), 0u) << c.cut;
    }
}

TEST_F(DetectorTest, EraserPassAndTwoFingerMoveCutOffEndWhereTheirPointersWere) {
    board().setEditMode(0, VLCore::kEditEraser);
    const auto markable = m_pageView->getMarkableView();
    send(1, 0, 100, 100);
    send(1, 1, 300, 260);
    const auto eraser =
        std::dynamic_pointer_cast<Gesture::EraseGestureModel>(markable->getGestureModel());
    ASSERT_NE(eraser, nullptr);
    // Held before the reset, which removes the eraser's gesture model from the view.
    const auto erase = eraser->getAction();
    m_detector->reset();
    EXPECT_EQ(erase->lastSampleType(), 2);
    EXPECT_EQ(erase->sampleAt(erase->sampleCount() - 1).getData().getX(), 300.0f);
    EXPECT_EQ(markable->getGestureModel(), nullptr);

    // The probe registers its gestures for ink mode and would get nothing while the eraser is on.
    board().setEditMode(0, VLCore::kEditInk);
    const auto probe = addProbe({kGestureManipulation});
    send(1, 0, 100, 100);
    send(2, 0, 400, 400);
    send(2, 1, 420, 400);
    ASSERT_FALSE(probe->manipulations.empty());
    // No finger lifts, so the end is built from the two tracks: the first finger never moved and
    // is at 100, the second is at 420.
    m_detector->clearTracks();
    ASSERT_EQ(probe->manipulations.back().state, 2);
    const auto& points = probe->manipulations.back().points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.front().getX(), 100.0f);
    EXPECT_EQ(points.back().getX(), 420.0f);
    // clearTracks() has already sent the end. A reset after it must not send a second one, so the
    // number of records may not grow.
    const size_t seen = probe->manipulations.size();
    m_detector->reset();
    EXPECT_EQ(probe->manipulations.size(), seen) << "nothing left to end";
}

// The page shown read again while two fingers move a widget, as the topic brings it: the move is
// cut and goes to the others where the fingers left the widget; the page read was made before it
// and must not put the widget back on this board.
TEST_F(DetectorTest, AMoveCutByItsPageReadAgainLeavesTheWidgetWhereTheMoveEnded) {
    const VLCore::Guid id(VLTest::idText(77));
    nlohmann::json text = VLTest::pageJson(VLTest::idText(1));
    text["widgets"] = nlohmann::json::array({VLTest::imageWidgetJson(id.str(), 5)});
    // Each call builds a new page from the same JSON, so a page read later knows nothing of what
    // happened to an earlier one.
    const auto read = [&text] {
        auto page = std::make_shared<VLCore::DataModel::Page>();
        page->fromJson(VLCore::JsonData(text));
        return page;
    };
    ASSERT_TRUE(VLCore::DataHub::instance()->createTopic("meeting"));
    VLCore::DataHub::instance()->getTopic()->setPage(read());
    // The page set on the topic reaches the screen through queued UI commands. They must run
    // before the fingers go down, or the widget would not be there to move.
    board().executeUICommands();
    send(1, 0, 60, 150);
    send(2, 0, 260, 150);
    // Both fingers end up shifted by (40, 30) and stay 200 units apart, so the gesture moves the
    // widget without scaling it.
    send(1, 1, 100, 180);
    send(2, 1, 300, 180);
    const auto moving = std::dynamic_pointer_cast<View::WidgetView>(m_screen->findViewById(id));
    ASSERT_NE(moving, nullptr);
    ASSERT_TRUE(moving->isBeingMoved());

    const auto reread = read();
    // A copy taken before the page is handed over. A reference would follow the change and make
    // the last comparison meaningless.
    const VLCore::Matrix4 before = reread->findChild(id)->getTransform();
    VLCore::DataHub::instance()->getTopic()->setPage(reread);
    board().executeUICommands();
    EXPECT_FALSE(moving->isBeingMoved());
    const VLCore::Matrix4& after = reread->findChild(id)->getTransform();
    // The view that was moved and the widget in the new page must agree. The next check rules out
    // that they agree only because neither moved.
    EXPECT_EQ(after, moving->getLocalTransform().getMatrix());
    EXPECT_FALSE(after == before) << "the widget stays where the move took it";
    VLCore::DataHub::instance()->closeTopic();
}

TEST(InputTrack, KeepsWhereThePointerStartedAndWhereItIs) {
    // Five inputs at times 100 to 104 with x from 0 to 40. However many are appended, the first
    // and the last must stay available.
    InputTrack track(3);
    for (int i = 0; i < 5; ++i) {
        TouchInputData input;
        input.setTimestamp(100 + i);
        input.getPoint().setX(static_cast<float>(10 * i));
        track.append(input);
    }
    EXPECT_EQ(track.firstInput().getTimestamp(), 100);
    EXPECT_EQ(track.firstInput().getPoint().getX(), 0.0f);
    EXPECT_EQ(track.lastInput().getTimestamp(), 104);
    EXPECT_EQ(track.lastInput().getPoint().getX(), 40.0f);
}

TEST(InputTrack, ElapsedTimeIsA32BitDifference) {
    InputTrack track(3);
    TouchInputData input;
    // Just above the 32-bit range; the low 32 bits are 10.
    input.setTimestamp(0x100000000LL + 10);
    track.append(input);
    // 5010 - 10 = 5000, as the upper halves are equal.
    EXPECT_EQ(track.elapsedSince(0x100000000LL + 5010), 5000);
    // The upper halves differ here and are dropped: 5 - 10 = -5, where a 64-bit difference would
    // be -4294967301.
    EXPECT_EQ(track.elapsedSince(5), -5);
    EXPECT_EQ(track.getId(), 3);
}

TEST_F(DetectorTest, TapOnAMenuScreenOpensTheWidgetsMenuATextBlockOnlyItsEditor) {
    // Made with 1 as first argument instead of the 0 in SetUp(), under the same name. The members
    // still point into the earlier screen, so detector and page view have to be fetched again.
    m_screen = board().createMainScreen(1, "PRIMARY", 2048, 1280, m_context);
    m_detector = m_screen->getActionDetector();
    m_pageView = m_screen->getPageScene()->getPageView();
    const auto page = board().getCurrentPage();
    const auto text =
        page->createTextWidget(VLCore::Guid(VLTest::idText(60)), "abc", 20, "#ff000000",
                               "#fff2f2f2", VLCore::Rect(100, 100, 200, 100), page->getId());
    page->addWidget(text);
    m_pageView->addSubview(std::make_shared<TextBlockView>(m_context, text));
    auto image = std::make_shared<VLCore::DataModel::ImageWidget>();
    image->setId(VLCore::Guid(VLTest::idText(61)));
    image->setBounds(VLCore::Rect(1000, 500, 200, 100));
    page->addWidget(image);
    m_pageView->addWidgetView(image);
    m_pageView->render(Transform());
    // Drops whatever the setup has notified, so that the lists below hold only what the taps
    // cause.
    VLTest::clearAppNotifications();

    // (150, 150) lies inside the text block, which covers x 100 to 300 and y 100 to 200. Press and
    // release at the same point make a tap.
    send(1, 0, 150, 150);
    send(1, 2, 150, 150);
    const std::vector<std::string> editor = {"notify_text_block_event(" + VLTest::idText(60) +
                                             ",abc,#ff000000,#fff2f2f2,20,0," +
                                             page->getId().str() + ")"};
    EXPECT_EQ(VLTest::appNotifications(), editor) << "never standalone";

    VLTest::clearAppNotifications();
    // (1100, 550) is inside the image and outside the text block.
    send(1, 0, 1100, 550, 2000);
    send(1, 2, 1100, 550, 2000);
    const auto calls = VLTest::appNotifications();
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 tests for a prefix: only the call's name, its first argument and the
    // widget's id are fixed, and the rest may vary.
    EXPECT_EQ(calls[0].rfind("notify_enter_single_view_mode(1," + VLTest::idText(61), 0), 0u)
        << calls[0];
    // Throws away the commands queued so far, so they do not run later on behalf of a test that
    // has ended.
    board().clearUICommands();
}

TEST_F(DetectorTest, CtrlWheelAndCtrlDragZoomAndPanTheWidgetShownAlone) {
    auto block = std::make_shared<VLCore::DataModel::TextWidget>();
    block->setBounds(VLCore::Rect(0, 80, 1024, 640));
    const auto view = std::make_shared<TextBlockView>(m_context, block);
    m_screen->openWidgetScene(view);
    ASSERT_TRUE(m_screen->getWidgetScene());
    const auto& container = *m_screen->getWidgetScene()->getContainerView();
    // The block measures 1024 by 640 and the screen 2048 by 1280, so both directions give a factor
    // of 2.
    ASSERT_FLOAT_EQ(container.getFitScale(), 2.0f);

    // The same wheel event from a chosen source, placed at the middle of the screen. It calls the
    // detector directly because send() has no parameter for the delta.
    const auto wheel = [this](int source, double delta) {
        TouchInputData input;
        input.setEvent(VLCore::kTouchWheel);
        input.setSource(source);
        input.setDelta(delta);
        input.setPoint(1024, 640, 0.5f);
        input.markConsumed();
        m_detector->process(&input);
    };
    wheel(4, 1.5);
    EXPECT_FLOAT_EQ(container.getZoomLevel(), 1.0f) << "only the wheel's own source zooms";
    wheel(48, 1.5);
    EXPECT_FLOAT_EQ(container.getZoomLevel(), 1.5f);

    // From x 100 to 300 gives a pan of 200: it counts in screen units and is not divided by the
    // fit scale of 2. The drag also leaves no track behind.
    send(1, 0, 100, 100, 1000, 20);
    send(1, 1, 300, 100, 1000, 20);
    send(1, 2, 300, 100, 1000, 20);
    EXPECT_FLOAT_EQ(container.getPanX(), 200.0f);
    EXPECT_EQ(m_detector->trackCount(), 0u);
}

TEST_F(DetectorTest, HoverSelectsTheWidgetUnderThePointerAndKeepsItOverItsHandles) {
    const auto page = board().getCurrentPage();
    const auto text =
        page->createTextWidget(VLCore::Guid(VLTest::idText(60)), "abc", 20, "#ff000000",
                               "#fff2f2f2", VLCore::Rect(100, 300, 400, 100), page->getId());
    const auto block = std::make_shared<TextBlockView>(m_context, text);
    m_pageView->addSubview(block);
    m_pageView->render(Transform());
    const auto handles = m_pageView->getHandleContainerView();
    ASSERT_NE(handles, nullptr);

    // (150, 350) is inside the block, which covers x 100 to 500 and y 300 to 400.
    EXPECT_TRUE(send(1, 9, 150, 350));
    EXPECT_EQ(handles->getSelectedView(), block);
    // Drawing places the bar above the block. The next point, (150, 250), is in the bar but
    // outside the block, so without the check for handles the selection would vanish as the
    // pointer went for them.
    handles->draw(Transform());  // the bar now lies at (100, 220, 400, 80)
    send(1, 9, 150, 250);
    EXPECT_EQ(handles->getSelectedView(), block) << "over the bar";
    send(1, 9, 1500, 900);
    EXPECT_EQ(handles->getSelectedView(), nullptr) << "over the page";

    handles->select(block);
    // With the pop-up open, the same hover over the page that cleared the selection above must
    // leave it alone.
    handles->showPopup();
    send(1, 9, 1500, 900);
    EXPECT_EQ(handles->getSelectedView(), block) << "the pop-up keeps the selection";
    EXPECT_EQ(m_detector->trackCount(), 0u);
}

TEST_F(DetectorTest, ARightClickSelectsAWidgetAndOpensItsPopupAtThePointer) {
    const auto page = board().getCurrentPage();
    const auto text =
        page->createTextWidget(VLCore::Guid(VLTest::idText(60)), "abc", 20, "#ff000000",
                               "#fff2f2f2", VLCore::Rect(100, 300, 400, 100), page->getId());
    const auto block = std::make_shared<TextBlockView>(m_context, text);
    m_pageView->addSubview(block);
    m_pageView->render(Transform());
    const auto handles = m_pageView->getHandleContainerView();

    // The popup opens for a press and release at the same spot, and takes that spot as its
    // position instead of one derived from the widget's corner at (100, 300).
    send(1, 0, 150, 350, 1000, kSourceRightButton);
    send(1, 2, 150, 350, 1000, kSourceRightButton);
    EXPECT_EQ(handles->getSelectedView(), block);
    ASSERT_TRUE(handles->isPopupShown());
    const auto popup = handles->getPopupView();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isAnchored());
    EXPECT_EQ(popup->getBounds().x(), 150);
    EXPECT_EQ(popup->getBounds().y(), 350);

    // Clears popup and selection, so the checks after the second click cannot be met by what the
    // first one left.
    handles->hidePopup();
    handles->clearSelection();
    send(1, 0, 1500, 900, 2000, kSourceRightButton);
    send(1, 2, 1500, 900, 2000, kSourceRightButton);
    EXPECT_FALSE(handles->isPopupShown()) << "the page is no widget";
    EXPECT_EQ(handles->getSelectedView(), m_pageView) << "selected by the ink, its handles hidden";
}
