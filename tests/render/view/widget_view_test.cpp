/*
 * Checks widget views without GL: which view a widget gets, how clearing and destruction affect
 * it, and how two-finger gestures move it. The first fixture shows pages in a bare page scene and
 * compares the views with the page's widgets. The gesture fixture runs the board's main screen
 * with a recording session and passes manipulation records straight to the view. Results are then
 * read in three places: the view's local transform, the widget's transform in the page, and the
 * messages sent to other participants. Commands to the screen are queued, so tests of the
 * standalone mode run them explicitly before looking at the screen. The last test checks the
 * fitting arithmetic alone.
 */
#include "render/view/widget_view.h"

#include "core/action/manipulation_action.h"
#include "core/datamodel/live_video_widget.h"
#include "core/datamodel/markable_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/hub/video_hub.h"
#include "core/json_data.h"
#include "render/context.h"
#include "render/gesture/manipulation_info.h"
#include "render/media/frame_data.h"
#include "render/media/video_source.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/transform.h"
#include "render/view/image_view.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "render/view/video_container_view.h"
#include "render/view/video_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/recording_session.h"
#include "support/widget_on_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace VLRender;
using nlohmann::json;
using VLRender::View::ImageView;
using VLRender::View::VideoView;

namespace {

// A widget kind the board has no view for.
class UnviewedWidget : public VLCore::DataModel::MarkableWidget {
public:
    // Reports a type the view factory does not handle, so the widget can sit in a page while no
    // view is made for it.
    int getModelType() const override { return 9; }
};

// Goes through JSON, so the widgets are created by the page's own parsing, as they would be for a
// page received as text. The given array replaces whatever widgets the template page has.
std::shared_ptr<VLCore::DataModel::Page> pageWith(const json& widgets) {
    json text = VLTest::pageJson(VLTest::idText(1));
    text["widgets"] = widgets;
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->fromJson(VLCore::JsonData(text));
    return page;
}

// Looks at direct subviews and does not descend, so a video inside the container is not found
// through the page view. The result shares ownership, which keeps a view readable after its parent
// has dropped it.
template <typename T>
std::vector<std::shared_ptr<T>> subviewsOf(const View::BaseView& view) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& subview : view.getSubviews())
        if (auto typed = std::dynamic_pointer_cast<T>(subview)) found.push_back(typed);
    return found;
}

// A page scene without GL showing the board's current page.
class WidgetViewTest : public VLTest::EngineFixture {
protected:
    // The scene needs its context before it is initialised. The context itself is never
    // initialised here, which keeps these tests free of GL.
    void SetUp() override {
        EngineFixture::SetUp();
        m_scene->setContext(m_context);
        m_scene->initialize();
    }
    // The board is shared between tests, so the page must not stay current after this one.
    void TearDown() override { VLCore::getChannelBoard()->setCurrentPage(nullptr); }

    // The page is made current on the board and given to the scene, so that both refer to the same
    // one while the views are built.
    void show(const std::shared_ptr<VLCore::DataModel::Page>& page) {
        VLCore::getChannelBoard()->setCurrentPage(page);
        m_scene->setPage(page);
    }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<Scene::PageScene> m_scene = std::make_shared<Scene::PageScene>();
};

// Written in lower case because the video hub's keys are compared as text.
const char* const kVideoId = "0a1b2c3d-0000-4000-8000-00000000abcd";

}  // namespace

// Covers the three outcomes for a widget: an image view in the page view, a video view in the
// scene's separate container, or no view at all.
TEST_F(WidgetViewTest, FactoryMakesAnImageViewAVideoInTheContainerAndNothingForType9) {
    const auto page = pageWith(json::array({VLTest::imageWidgetJson(VLTest::idText(40), 1),
                                            VLTest::widgetJson("LiveVideoWidget", kVideoId, 2)}));
    // Added to the finished page as an object, since its class is known to this test alone and
    // could not come from the JSON.
    auto other = std::make_shared<UnviewedWidget>();
    other->setId(VLCore::Guid(VLTest::idText(42)));
    page->addWidget(other);
    show(page);

    const auto pageView = m_scene->getPageView();
    const auto images = subviewsOf<ImageView>(*pageView);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->getId().str(), VLTest::idText(40));
    EXPECT_EQ(pageView->getSubviews().size(), 2u) << "the ink and the image";
    const auto container = m_scene->getVideoContainerView();
    EXPECT_TRUE(container->hasVideoView(kVideoId));
    const auto videos = subviewsOf<VideoView>(*container);
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0]->getVideoId(), kVideoId) << "the hub key is the lower-case id text";
    EXPECT_EQ(pageView->findViewById(other->getId()), nullptr);

    // The second page contains a video with the same id. The container outlives the page turn and
    // must recognise that id; otherwise a second view for the same stream would appear.
    show(pageWith(json::array({VLTest::widgetJson("LiveVideoWidget", kVideoId, 2)})));
    EXPECT_EQ(subviewsOf<VideoView>(*container).size(), 1u) << "a page turn keeps the one view";
}

// Clearing works on the views and on the page model alike, and the live video must survive in
// both.
TEST_F(WidgetViewTest, ClearLeavesTheLiveVideoAndAnEmptyInkAndTakesTheImageFromThePage) {
    const auto page = pageWith(json::array({VLTest::imageWidgetJson(VLTest::idText(40), 1),
                                            VLTest::widgetJson("LiveVideoWidget", kVideoId, 2)}));
    show(page);
    const auto pageView = m_scene->getPageView();
    for (int i = 0; i < 2; ++i) {
        // Strokes are finished before being added, so the ink holds completed strokes and not one
        // still being drawn.
        auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
        stroke->setId(VLCore::newGuid());
        stroke->finish();
        pageView->getMarkableView()->addStroke(stroke);
    }
    // Held here so that the state can still be read after clear() has taken the view out of the
    // page.
    const auto image = subviewsOf<ImageView>(*pageView).at(0);

    pageView->clear();
    EXPECT_TRUE(pageView->getMarkableView()->getStrokes().empty());
    EXPECT_EQ(image->getState(), UIElement::kRemoved);
    EXPECT_TRUE(m_scene->getVideoContainerView()->hasVideoView(kVideoId));
    const auto left = page->getWidgets();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->getId().str(), kVideoId);
}

TEST_F(WidgetViewTest, VideoRegistersUnderItsIdAndFramesAfterDestructionAreDropped) {
    auto widget = std::make_shared<VLCore::DataModel::LiveVideoWidget>();
    // Given in upper case on purpose: the view must register under the lower-case text, or frames
    // pushed under kVideoId would not find it.
    widget->setId(VLCore::Guid("0A1B2C3D-0000-4000-8000-00000000ABCD"));
    widget->setStreamSize(4, 4);
    auto view = std::make_shared<VideoView>(m_context);
    ASSERT_TRUE(view->bindWidget(widget));
    EXPECT_EQ(view->getVideoId(), kVideoId);

    // One buffer serves as all three planes: 4 x 4 luma needs 16 bytes and the smaller chroma
    // planes need less.
    std::vector<unsigned char> plane(16, 128);
    Media::FrameData picture;
    picture.yPlane = picture.uPlane = picture.vPlane = plane.data();
    picture.width = picture.height = 4;
    const auto hub = VLCore::getChannelBoard()->getVideoHub();
    hub->pushFrame(kVideoId, picture);
    // Sharing the source lets the test watch it after the view is gone. It turns kPresent on the
    // push alone, without any drawing.
    const auto source = view->getVideoSource();
    EXPECT_EQ(source->getState(), Media::BaseSource::kPresent) << "the frame reached the view";

    // Destroying the view must close the source, and a frame pushed afterwards must not bring it
    // back to kPresent.
    view.reset();
    EXPECT_EQ(source->getState(), Media::BaseSource::kClosed);
    hub->pushFrame(kVideoId, picture);  // would reach the destroyed view through its source
    EXPECT_EQ(source->getState(), Media::BaseSource::kClosed);
}

namespace {

// The board's main screen (no GL) shows a page with one image widget, whose view the tests
// drive; what the board sends is recorded.
class WidgetGestureTest : public VLTest::SessionFixture {
protected:
    // Built up in dependency order: the topic before its page, the page before the screen that
    // shows it, and the screen before the widget, whose view can be made only once there is one.
    // Notifications are cleared last, so tests count just their own.
    void SetUp() override {
        SessionFixture::SetUp();
        VLCore::DataHub::instance()->createTopic("room");
        m_page = VLTest::numberedPage(1, 3);
        VLCore::DataHub::instance()->getTopic()->setPage(m_page);
        m_board = VLCore::getChannelBoard();
        m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
        m_image = addWidget(VLTest::imageWidgetJson(VLTest::idText(40), 1));
        VLTest::clearAppNotifications();
    }
    // Queued commands are dropped before the screen they refer to is released, and the base
    // fixture goes last because the others were built on it.
    void TearDown() override {
        m_board->clearUICommands();
        m_board->releaseScreen("PRIMARY");
        VLCore::DataHub::instance()->closeTopic();
        SessionFixture::TearDown();
    }

    std::shared_ptr<View::WidgetView> addWidget(const json& widgetJson) {
        return VLTest::addWidgetToPage(*m_board, *m_page, widgetJson);
    }

    // As the tests use the states, 0 begins a gesture, 1 moves it, 2 ends it and 3 cancels it. The
    // two points are finger positions on the board.
    static Gesture::ManipulationInfo record(int state, VLCore::Point first, VLCore::Point second) {
        Gesture::ManipulationInfo info;
        info.state = state;
        info.points = {first, second};
        return info;
    }
    // Calls the view directly, so no gesture recognition takes part and the view sees exactly
    // these points.
    void manipulate(View::WidgetView& view, int state, VLCore::Point first, VLCore::Point second) {
        auto info = record(state, first, second);
        view.onManipulation(info);
    }

    // The manipulation messages sent until one carries an end sample.
    std::vector<json> manipulationMessages() {
        std::vector<json> found;
        EXPECT_TRUE(session().waitForActions([&](const std::vector<std::string>& texts) {
            // The condition may run several times, each time over the texts so far, so results of
            // an earlier run are discarded to avoid counting messages twice.
            found.clear();
            bool ended = false;
            for (const auto& text : texts) {
                const json message = json::parse(text);
                if (message["packetType"] != 3) continue;
                found.push_back(message);
                // The samples are strings that themselves contain JSON, which is why each is
                // parsed a second time. A sample of type 2 is the end; without one the wait fails.
                for (const auto& sample : message["data"])
                    ended |= json::parse(sample.get<std::string>())["type"] == 2;
            }
            return ended;
        }));
        return found;
    }

    std::shared_ptr<VLCore::DataModel::Page> m_page;
    std::shared_ptr<VLCore::ChannelBoard> m_board;
    std::shared_ptr<View::WidgetView> m_image;
};

// The matrix is stored by columns: elements 0 and 1 are where the x axis goes, 4 and 5 the y axis,
// 12 and 13 the translation. The remaining elements are not compared.
void expectMatrix(const VLCore::Matrix4& m, float m0, float m1, float m4, float m5, float m12,
                  float m13, const char* what) {
    const float expected[][2] = {{m[0], m0}, {m[1], m1},   {m[4], m4},
                                 {m[5], m5}, {m[12], m12}, {m[13], m13}};
    for (const auto& e : expected) EXPECT_NEAR(e[0], e[1], 1e-4) << what;
}

}  // namespace

TEST_F(WidgetGestureTest, TwoFingersScaleTurnAndMoveTheWidgetAsOneManipulationAction) {
    ASSERT_TRUE(m_image);
    manipulate(*m_image, 0, {0, 0}, {100, 0});
    // The segment from (0, 0) to (100, 0) becomes one from (50, 50) to (50, 250): twice as long
    // and turned by 90 degrees. The x axis thus maps to (0, 2), the y axis to (-2, 0), and the
    // first finger's point to (50, 50).
    manipulate(*m_image, 1, {50, 50}, {50, 250});
    expectMatrix(m_image->getLocalTransform().getMatrix(), 0, 2, -2, 0, 50, 50, "view");
    // The page model has to follow during the move and not just when the gesture ends.
    expectMatrix(m_page->findChild(m_image->getId())->getTransform(), 0, 2, -2, 0, 50, 50, "model");
    manipulate(*m_image, 2, {50, 50}, {50, 250});

    const auto messages = manipulationMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0]["isWidget"], true);
    std::vector<int> types;
    for (const auto& message : messages) {
        EXPECT_EQ(message["_id"], messages[0]["_id"]) << "one action";
        EXPECT_EQ(message["targetId"], m_image->getId().str());
        for (const auto& sample : message["data"])
            types.push_back(json::parse(sample.get<std::string>())["type"]);
    }
    // Exactly one begin, one move and one end, in this order, even if they are spread over several
    // messages; the shared _id ties them together.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2}));
}

// Both fingers shift by (30, 20), so length and direction of the segment stay the same and the
// matrix has no scale or turn. The rest of the test feeds segments of zero length, for which no
// scale can be computed.
TEST_F(WidgetGestureTest, FingersMovedByOneOffsetOnlyTranslate) {
    manipulate(*m_image, 0, {10, 10}, {110, 10});
    manipulate(*m_image, 1, {40, 30}, {140, 30});
    expectMatrix(m_image->getLocalTransform().getMatrix(), 1, 0, 0, 1, 30, 20, "view");
    manipulate(*m_image, 1, {70, 70}, {70, 70});
    expectMatrix(m_image->getLocalTransform().getMatrix(), 1, 0, 0, 1, 30, 20,
                 "fingers on one spot would shrink the widget to nothing: ignored");
    manipulate(*m_image, 3, {40, 30}, {140, 30});
    expectMatrix(m_image->getLocalTransform().getMatrix(), 1, 0, 0, 1, 30, 20,
                 "a cancel keeps the place, unfitted");

    manipulate(*m_image, 0, {5, 5}, {5, 5});
    manipulate(*m_image, 1, {60, 60}, {90, 60});
    expectMatrix(m_image->getLocalTransform().getMatrix(), 1, 0, 0, 1, 30, 20,
                 "begin points on one spot give no segment: the widget stays, not the identity");
    // Closes the second gesture, so that no manipulation is left open when the fixture is torn
    // down.
    manipulate(*m_image, 3, {60, 60}, {90, 60});
}

// The end sample carries the transform fitted to the board; the others rebuild it from the
// sample's segment. This participant's board must hold the very same numbers, or it differs
// from theirs in the last digits.
TEST_F(WidgetGestureTest, AnEndedMoveLeavesTheBoardWhereTheOthersRebuildItFromTheEndSample) {
    // The bounds go to the widget and to its view, as the fitted placement is rebuilt from them
    // below and both sides must start from the same rectangle.
    m_image->getWidget()->setBounds(VLCore::Rect(0, 80, 300, 200));
    m_image->setBounds(VLCore::Rect(0, 80, 300, 200));
    const struct {
        VLCore::Point from0, from1, to0, to1;
    } moves[] = {
        {{10, 10}, {110, 10}, {40, 30}, {140, 30}},
        {{0, 0}, {100, 0}, {13, 7}, {71, 93}},
        {{10, 10}, {110, 10}, {10.3f, -17.7f}, {110.3f, -17.7f}},
        {{200, 300}, {260, 300}, {731.7f, 402.9f}, {790.1f, 415.3f}},
    };
    // The recorded texts pile up over all moves, so the end sample wanted for move n is the n-th
    // one found. The count must match exactly, which also catches a gesture that sends two ends.
    size_t ended = 0;
    for (const auto& move : moves) {
        manipulate(*m_image, 0, move.from0, move.from1);
        manipulate(*m_image, 1, move.to0, move.to1);
        manipulate(*m_image, 2, move.to0, move.to1);
        ++ended;
        json end;
        ASSERT_TRUE(session().waitForActions([&](const std::vector<std::string>& texts) {
            size_t ends = 0;
            for (const auto& text : texts) {
                const json message = json::parse(text);
                if (message["packetType"] != 3) continue;
                for (const auto& sample : message["data"]) {
                    const json parsed = json::parse(sample.get<std::string>());
                    if (parsed["type"] == 2 && ++ends == ended) end = parsed["data"];
                }
            }
            return ends == ended;
        }));
        VLCore::DataModel::MatrixData segment;
        segment.set(end["x0"], end["y0"], end["x1"], end["y1"]);
        // Repeats what another participant does: it has just the two end points from the message
        // and the widget's bounds, and calculates the matrix from them.
        const VLCore::Matrix4 rebuilt =
            VLCore::ManipulationAction::placement(m_image->getBounds(), segment);
        const auto& model = m_page->findChild(m_image->getId())->getTransform();
        const VLCore::Matrix4 view = m_image->getLocalTransform().getMatrix();
        // Compared with EXPECT_EQ and not within a tolerance, since equal numbers on every board
        // are the point here. Model and view are checked separately because either could keep the
        // unrounded transform.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(model[i], rebuilt[i]) << "move " << ended << ", element " << i;
            EXPECT_EQ(view[i], rebuilt[i]) << "move " << ended << ", element " << i;
        }
    }
}

// A video is scaled about the middle between the fingers and is not turned or moved by their
// segment as an image is.
TEST_F(WidgetGestureTest, APinchOnAVideoScalesAboutTheFocusAndEndsCappedAtFiveTimes) {
    const auto video =
        addWidget(VLTest::widgetJson("LiveVideoWidget", "0a1b2c3d-0000-4000-8000-00000000abcd", 2));
    ASSERT_TRUE(video);
    manipulate(*video, 0, {100, 100}, {130, 100});
    manipulate(*video, 1, {100, 100}, {160, 100});
    // Taken after the first move, when the span is 60. The next span is 120 with the middle still
    // at x = 130, so the scale must double while that point stays where it is.
    const VLCore::Matrix4 before = video->getLocalTransform().getMatrix();
    manipulate(*video, 1, {70, 100}, {190, 100});
    const VLCore::Matrix4 m = video->getLocalTransform().getMatrix();
    EXPECT_FLOAT_EQ(m[0], before[0] * 2) << "the span doubled";
    float x = 0, y = 0;
    // The inverse finds the widget's own point that lay under (130, 100) before the pinch; the new
    // matrix must send it back to the same spot.
    VLCore::Matrix4 inverse = before;
    inverse.invert();
    inverse.map(130, 100, x, y);
    float fx = 0, fy = 0;
    m.map(x, y, fx, fy);
    EXPECT_NEAR(fx, 130, 1e-3) << "the focus stays put";
    EXPECT_NEAR(fy, 100, 1e-3);
    // Spans of 330 and 830, against 30 at the beginning, ask for far more than five times. The cap
    // is checked after the end sample, which is where the transform is fitted.
    for (float right : {400.0f, 900.0f}) manipulate(*video, 1, {70, 100}, {right, 100});
    manipulate(*video, 2, {70, 100}, {900, 100});
    EXPECT_FLOAT_EQ(video->getLocalTransform().getMatrix()[0], 5.0f);
    EXPECT_FLOAT_EQ(video->getLocalTransform().getMatrix()[5], 5.0f);

    std::vector<int> types;
    for (const auto& message : manipulationMessages())
        for (const auto& sample : message["data"])
            types.push_back(json::parse(sample.get<std::string>())["type"]);
    // The number of move samples is left open; fixed are one begin at the front and the end at the
    // back.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), 0);
    EXPECT_EQ(types.back(), 2);
    EXPECT_EQ(std::count(types.begin(), types.end(), 0), 1) << "one action from begin to end";
}

// The application is told at once, while the change of the screen waits in the command queue.
// Hence notifications can be checked right after the call, but the standalone view only after
// executeUICommands.
TEST_F(WidgetGestureTest, StandaloneTellsTheApplicationAndTheMenuButtonTogglesIt) {
    m_image->enterStandalone();
    const std::string id = m_image->getId().str();
    const auto calls = VLTest::appNotifications();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "notify_enter_single_view_mode(1," + id + "," + m_image->getResourceName() +
                            ",{0 1 11 5 16},{0,0,false,})");
    m_board->executeUICommands();
    EXPECT_EQ(m_board->getMainScreen()->getStandaloneWidgetView(), m_image);
    m_image->exitStandalone();
    m_board->executeUICommands();
    EXPECT_FALSE(m_board->getMainScreen()->getStandaloneWidgetView());

    VLTest::clearAppNotifications();
    m_image->onMenuButton();
    // The view's own flag flips immediately, so a second press before the queue has run already
    // means leaving.
    EXPECT_TRUE(m_image->isStandalone());
    m_image->onMenuButton();
    EXPECT_FALSE(m_image->isStandalone());
    // Runs the queued enter and leave one after the other, so the screen ends without a standalone
    // view, yet both steps produced a notification.
    m_board->executeUICommands();
    EXPECT_FALSE(m_board->getMainScreen()->getStandaloneWidgetView()) << "entered, then left";
    EXPECT_EQ(VLTest::appNotifications().size(), 2u);
    EXPECT_EQ(VLTest::appNotifications().back(), "notify_leave_single_view_mode()")
        << "leaving is told by the widget scene";

    const auto video =
        addWidget(VLTest::widgetJson("LiveVideoWidget", "0a1b2c3d-0000-4000-8000-00000000abcd", 2));
    VLTest::clearAppNotifications();
    video->enterStandalone();
    // For a video the first value is 3 instead of 1 and the place of the resource name is empty.
    EXPECT_EQ(VLTest::appNotifications().at(0),
              "notify_enter_single_view_mode(3,0a1b2c3d-0000-4000-8000-00000000abcd,,{0 1},"
              "{0,0,false,})");

    // The result tells whether the id belongs to a video view; an image widget's id is refused
    // although the widget exists.
    EXPECT_TRUE(m_board->updateVideoView(video->getId(), 1, 2, 3, 4, 5)) << "found, unchanged";
    EXPECT_FALSE(m_board->updateVideoView(m_image->getId(), 1, 2, 3, 4, 5)) << "not a video";
}

TEST(WidgetBoardFit, KeepsTheDrawnWidgetOnTheBoard) {
    // Bounds are x, y, width and height before the transform, so their offset counts too. In the
    // first case the top is at 80 - 100 = -20 and must come to 0, giving y = -80. In the second
    // the right edge may reach 2048, giving x = 2048 - 400 = 1648, and y = 1280 - 80 - 380 = 820.
    const struct {
        const char* name;
        VLCore::Rect bounds;
        float scale, x, y;
        bool capScale;
        float endScale, endX, endY;
    } cases[] = {
        {"left of and above the board", {0, 80, 400, 380}, 1, -50, -100, false, 1, 0, -80},
        {"right of and below it", {0, 80, 400, 380}, 1, 1800, 1100, false, 1, 1648, 820},
        {"an extent under 150", {0, 80, 100, 380}, 1, 0, 0, false, 0.5f, 0, 0},
        {"a pinch above 5 times", {0, 80, 400, 380}, 6, 0, 0, true, 5, 0, -400},
        {"no cap outside a pinch", {0, 80, 100, 400}, 6, 0, 0, false, 6, 0, -480},
        {"wider than the board, right of its left edge",
         {0, 80, 3000, 380},
         1,
         100,
         0,
         false,
         1,
         0,
         0},
        {"wider, past its right edge", {0, 80, 3000, 380}, 1, -2000, 0, false, 1, -952, 0},
        {"taller than the board, below its top", {0, 80, 400, 2000}, 1, 0, 100, false, 1, 0, -80},
        {"taller, above its bottom", {0, 80, 400, 2000}, 1, 0, -2000, false, 1, 0, -800},
    };
    for (const auto& c : cases) {
        // Cases with a scale other than 1 start without translation, so the order of these two
        // calls does not affect the input.
        VLCore::Matrix4 m;
        m.scale(c.scale, c.scale, 1.0f);
        m.translate(c.x, c.y, 0.0f);
        // Changes the matrix in place. A widget larger than the board cannot fit, so it must
        // instead leave no gap: 3000 wide and shifted by -2000, its right edge is at 1000 and is
        // brought to 2048, giving x = -952. With the cap, scale 6 becomes 5 and the offset 80 * 5
        // = 400 is cancelled by y = -400.
        View::WidgetView::fitToBoard(m, c.bounds, 2048, 1280, c.capScale);
        EXPECT_FLOAT_EQ(m[0], c.endScale) << c.name;
        EXPECT_FLOAT_EQ(m[5], c.endScale) << c.name;
        EXPECT_FLOAT_EQ(m[12], c.endX) << c.name;
        EXPECT_FLOAT_EQ(m[13], c.endY) << c.name;
    }
}
