/*
 * Checks the channel board as the place where pages, screens, input and posted commands meet. A
 * page set on the data hub's topic becomes the current page at once; the main screen loads it
 * directly, at the next executeUICommands() when it was set on another thread, or on creation when
 * there was no screen yet. Effects are read from app notifications, a recorder at the end of the
 * input chain, or a recording session. The fixture tests use the root service's board, while the
 * closing test makes its own.
 */
#include "core/hub/channel_board.h"
#include "core/action/base_action.h"
#include "core/clock.h"
#include "core/command/base_command.h"
#include "core/datamodel/live_video_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/pipeline/base_filter.h"
#include "core/pipeline/touch_input_data.h"
#include "io/velorin_service.h"
#include "render/camera.h"
#include "render/scene/assistant_screen.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

using namespace VLCore;

namespace {

// Appends its tag to a shared list when it runs.
class TaggedCommand : public Command::BaseCommand {
public:
    TaggedCommand(std::vector<int>& ran, int tag) : m_ran(ran), m_tag(tag) {}
    void execute() override { m_ran.push_back(m_tag); }

private:
    // A reference, so the vector must outlive the posted commands.
    std::vector<int>& m_ran;
    int m_tag;
};

// The last filter of a screen's input chain in these tests: keeps what reached it.
class TouchRecorder : public BaseFilter {
public:
    // Keeps a copy, so tests can read the touch after dispatchInput() has returned. Other data, or
    // a null pointer, fails the cast and gives false.
    bool process(BaseData* data) override {
        const auto* touch = dynamic_cast<TouchInputData*>(data);
        if (!touch) return false;
        m_seen.push_back(*touch);
        return true;
    }
    int inputType() const override { return kDataTouchInput; }
    int outputType() const override { return kDataNone; }

    std::vector<TouchInputData> m_seen;
};

void setTopicPage(const std::shared_ptr<DataModel::Page>& page) {
    // The topic is made once and reused: a second call in a test replaces the page without opening
    // a new topic.
    if (!DataHub::instance()->getTopic()) DataHub::instance()->createTopic("room");
    DataHub::instance()->getTopic()->setPage(page);
}

}  // namespace

class ChannelBoardTest : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_board = getChannelBoard();
        // Cleared last, so that notices from the setup do not mix with those a test compares.
        VLTest::clearAppNotifications();
    }

    std::shared_ptr<ChannelBoard> m_board;
};

TEST_F(ChannelBoardTest, TheRootServiceMakesTheBoardWithItsDefaults) {
    ASSERT_NE(m_board, nullptr);
    EXPECT_EQ(m_board, VLIO::VelorinService::instance().getChannelBoard());
    EXPECT_TRUE(m_board->getBoardId().isValid());
    EXPECT_EQ(m_board->getLogger(),
              VLIO::VelorinService::instance().getLogService()->getLogger("default"));
    EXPECT_EQ(m_board->getBoardSize(), std::make_pair(2048, 1280));
    EXPECT_FALSE(m_board->getFileGroupId().isValid());
    // Page and screens start as null, and users of the board have to expect that until a page is
    // set and a screen is made.
    EXPECT_EQ(m_board->getCurrentPage(), nullptr);
    EXPECT_EQ(m_board->getMainScreen(), nullptr);
    EXPECT_EQ(m_board->getAssistantScreen(), nullptr);
    EXPECT_EQ(m_board->getZoomScale(), 3.0f);
    EXPECT_EQ(m_board->getScrollMargin(), 0.0f);
    EXPECT_TRUE(m_board->areWidgetHandlesEnabled());
    EXPECT_EQ(m_board->getBoardStyle().background, "0xfff2f2f2");
    EXPECT_EQ(m_board->getBoardStyle().editMode, kEditInk);
    EXPECT_EQ(m_board->getInkStyle().getStrokeColor(), "#ff000000");
    EXPECT_EQ(m_board->getInkStyle().getStrokeThickness(), 3.0f);

    // Switching the edit mode changes the board style and leaves the ink colour and thickness as
    // they were.
    m_board->setEditMode(7, kEditSelection);
    EXPECT_EQ(m_board->getBoardStyle().editMode, kEditSelection);
    EXPECT_EQ(m_board->getInkStyle().getStrokeColor(), "#ff000000");
    EXPECT_EQ(m_board->getInkStyle().getStrokeThickness(), 3.0f);
}

TEST_F(ChannelBoardTest, CommandsRunInPostingOrderAtTheNextFrameUnlessCleared) {
    std::vector<int> ran;
    for (int tag = 1; tag <= 3; ++tag)
        m_board->postUICommand(std::make_shared<TaggedCommand>(ran, tag));
    EXPECT_TRUE(ran.empty()) << "posting runs nothing";
    m_board->executeUICommands();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    m_board->executeUICommands();
    EXPECT_EQ(ran.size(), 3u) << "each command runs once";

    ran.clear();
    for (int tag = 1; tag <= 3; ++tag)
        m_board->postUICommand(std::make_shared<TaggedCommand>(ran, tag));
    // Cleared commands are dropped, not postponed: the next frame runs none of the three.
    m_board->clearUICommands();
    m_board->executeUICommands();
    EXPECT_TRUE(ran.empty());
}

// The margin is set in screen pixels and read back in board units. A 640-pixel-high screen on a
// 1280-high board gives the factor 2: 10 becomes 20 and -1 becomes -2, so a negative margin is
// scaled too, not clamped to zero.
TEST_F(ChannelBoardTest, ScrollMarginIsKeptInBoardUnits) {
    m_board->setScrollMargin(10);
    EXPECT_EQ(m_board->getScrollMargin(), 10.0f) << "no main screen: the value itself";
    m_board->createMainScreen(0, "PRIMARY", 1024, 640, nullptr);
    m_board->setScrollMargin(10);
    EXPECT_EQ(m_board->getScrollMargin(), 20.0f) << "board height 1280, screen 640 pixels";
    m_board->setScrollMargin(-1);
    EXPECT_EQ(m_board->getScrollMargin(), -2.0f);
}

TEST_F(ChannelBoardTest, ScreensAreFoundByExactNameMainFirst) {
    EXPECT_EQ(m_board->createAssistantScreen(2, "ZOOM", 300, 200, nullptr), nullptr)
        << "an assistant screen needs the main screen";
    EXPECT_EQ(m_board->getAssistantScreen(), nullptr);

    const auto main = m_board->createMainScreen(1, "PRIMARY", 640, 480, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getMode(), 1);
    EXPECT_EQ(main->getWidth(), 640);
    EXPECT_EQ(main->getHeight(), 480);
    EXPECT_EQ(main->getClearColor().a(), 0.0f);
    EXPECT_EQ(main->getClearColor().r(), 1.0f);
    const auto assistant = m_board->createAssistantScreen(2, "ZOOM", 300, 200, nullptr);
    ASSERT_NE(assistant, nullptr);
    EXPECT_EQ(m_board->findScreen("PRIMARY"), main);
    EXPECT_EQ(m_board->findScreen("ZOOM"), assistant);
    // Names are matched with case, so callers must use the spelling given at creation.
    EXPECT_EQ(m_board->findScreen("primary"), nullptr);
    EXPECT_FALSE(m_board->renderScreen("nothing"));

    m_board->setScreenMode("ZOOM", 5);
    EXPECT_EQ(assistant->getMode(), 5);
    m_board->setAssistantScreenSize(150, 100);
    EXPECT_EQ(assistant->getWidth(), 150);
    m_board->resizeScreen("PRIMARY", 800, 600);
    EXPECT_EQ(main->getWidth(), 800);
    EXPECT_EQ(main->getHeight(), 600);

    // The board holds one main screen. Making one under another name drops the first, and the old
    // name then finds nothing.
    const auto second = m_board->createMainScreen(0, "SECOND", 640, 480, nullptr);
    EXPECT_EQ(m_board->getMainScreen(), second) << "another name replaces the main screen";
    EXPECT_EQ(m_board->findScreen("PRIMARY"), nullptr);

    m_board->releaseScreen("ZOOM");
    EXPECT_EQ(m_board->getAssistantScreen(), nullptr);
    m_board->releaseScreen("SECOND");
    EXPECT_EQ(m_board->getMainScreen(), nullptr);
    // The screen is already gone: releasing a name twice must do no harm.
    m_board->releaseScreen("SECOND");
}

TEST_F(ChannelBoardTest, APageSetWithoutMainScreenIsShownByTheNextOne) {
    const auto page = VLTest::numberedPage(2, 7);
    setTopicPage(page);
    EXPECT_EQ(m_board->getCurrentPage(), page);
    EXPECT_TRUE(VLTest::appNotifications().empty()) << "no screen called, nothing notified";

    // Creating the screen delivers what was held back: the background first, then the number, page
    // 2 of 7.
    const auto screen = m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    EXPECT_TRUE(screen->isPageLoaded());
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_background_color_changed(#ffffffff)",
                                        "notify_page_number_changed(2,7,true)"}));

    VLTest::clearAppNotifications();
    // Even under the same name a new screen loads the page and reports its background again, but
    // the page number was already told and is not repeated.
    const auto next = m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    EXPECT_TRUE(next->isPageLoaded()) << "the current page is given to every new main screen";
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_background_color_changed(#ffffffff)"})
        << "the pending change was shown once";
}

TEST_F(ChannelBoardTest, ResizingAScreenToTheSizeItHasLaysNothingOut) {
    setTopicPage(VLTest::numberedPage(1, 1));
    const auto screen = m_board->createMainScreen(0, "PRIMARY", 1600, 900, nullptr);
    ASSERT_NE(screen->getPageScene(), nullptr);
    auto& camera = screen->getPageScene()->getCamera();
    // The 16:9 screen is wider in shape than the 2048 by 1280 board, so the board's height is kept
    // and the width grows: 1280 * 1600 / 900 is about 2275.6, cut to 2275.
    ASSERT_EQ(camera.getWidth(), 2275) << "fitted to the screen";
    camera.setViewport(100, 100);  // stands for any later change of the camera

    m_board->resizeScreen("PRIMARY", 1600, 900);
    EXPECT_EQ(camera.getWidth(), 100) << "the same size: no layout";
    // 1280 by 1024 is narrower in shape than the board, so now the width decides and the camera
    // gets the full 2048.
    m_board->resizeScreen("PRIMARY", 1280, 1024);
    EXPECT_EQ(camera.getWidth(), 2048) << "another size: fitted again";
    DataHub::instance()->closeTopic();
}

TEST_F(ChannelBoardTest, ClosingTheTopicEmptiesTheCurrentPage) {
    setTopicPage(VLTest::numberedPage(1, 1));
    ASSERT_NE(m_board->getCurrentPage(), nullptr);
    // The board follows the topic, so code that reads the current page must expect null even after
    // one was set.
    DataHub::instance()->closeTopic();
    EXPECT_EQ(m_board->getCurrentPage(), nullptr);
}

TEST_F(ChannelBoardTest, PageSetOnAnotherThreadIsShownAtTheNextFrame) {
    const auto screen = m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    const auto page = VLTest::numberedPage(3, 5);
    // join() comes before the checks, so a page not yet loaded is one waiting for the frame, not
    // for a slow thread.
    std::thread([&] { setTopicPage(page); }).join();
    EXPECT_EQ(m_board->getCurrentPage(), page) << "the current page changes at once";
    EXPECT_FALSE(screen->isPageLoaded());
    EXPECT_TRUE(VLTest::appNotifications().empty());

    m_board->executeUICommands();
    EXPECT_TRUE(screen->isPageLoaded());
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_background_color_changed(#ffffffff)",
                                        "notify_page_number_changed(3,5,true)"}));

    VLTest::clearAppNotifications();
    // Called on the test's own thread this time, so the notices are there without
    // executeUICommands().
    setTopicPage(VLTest::numberedPage(4, 5));
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_background_color_changed(#ffffffff)",
                                        "notify_page_number_changed(4,5,true)"}))
        << "on the render thread the page is shown at once";
}

TEST_F(ChannelBoardTest, InputIsDroppedUntilTheMainScreenShowsAPage) {
    // True does not mean delivered: it is also returned when the event is dropped for want of a
    // main screen or a page.
    EXPECT_TRUE(m_board->dispatchInput("PRIMARY", kSourceLeftMouse, kTouchBegin, 0, 0.5f, 0.5f,
                                       0.5f, 0, 0));
    const auto screen = m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    const auto recorder = std::make_shared<TouchRecorder>();
    // If the chain refused the recorder, its empty list would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(screen->getLocalInputChain().append(recorder));
    EXPECT_TRUE(m_board->dispatchInput("PRIMARY", kSourceLeftMouse, kTouchBegin, 0, 0.5f, 0.5f,
                                       0.5f, 0, 0));
    EXPECT_TRUE(recorder->m_seen.empty()) << "no page yet";

    setTopicPage(VLTest::numberedPage(1, 1));
    // With a page shown, an unknown screen name gives false, unlike the dropped input above.
    EXPECT_FALSE(
        m_board->dispatchInput("OTHER", kSourceLeftMouse, kTouchBegin, 0, 0.5f, 0.5f, 0.5f, 0, 0));
    EXPECT_TRUE(recorder->m_seen.empty());

    const int64_t before = nowMilliseconds();
    // The last two arguments are the time and the delta: the 0 is replaced by the current time,
    // and the 1.5 comes back from getDelta().
    EXPECT_TRUE(m_board->dispatchInput("PRIMARY", kSourceStylus, kTouchMove, 7, 0.25f, 0.75f, 0.9f,
                                       0, 1.5));
    EXPECT_TRUE(
        m_board->dispatchInput("PRIMARY", kSourceTouch, kTouchEnd, 2, 0, 1, 0.5f, -123456, 0));
    ASSERT_EQ(recorder->m_seen.size(), 2u);
    auto& moved = recorder->m_seen[0];
    EXPECT_EQ(moved.getSource(), kSourceStylus);
    EXPECT_EQ(moved.getEvent(), kTouchMove);
    EXPECT_EQ(moved.getId(), 7);
    EXPECT_EQ(moved.getPoint().getX(), 0.25f);
    EXPECT_EQ(moved.getPoint().getY(), 0.75f);
    EXPECT_EQ(moved.getDelta(), 1.5);
    EXPECT_GE(moved.getTimestamp(), before) << "time 0 stands for now";
    EXPECT_LE(moved.getTimestamp(), nowMilliseconds());
    EXPECT_EQ(recorder->m_seen[1].getTimestamp(), -123456) << "a given time is kept, signed";
}

TEST_F(ChannelBoardTest, LiveVideoGoesOnTheCurrentPageUnderItsIdentifier) {
    const Rect bounds(0, 80, 320, 180);
    // Neither page nor main screen exists yet, so the insert has to do nothing; the next one has a
    // page but still no screen.
    m_board->insertVideoWidget("camera", VLTest::idText(5), 640, 360, bounds);
    setTopicPage(VLTest::numberedPage(1, 1));
    m_board->insertVideoWidget("camera", VLTest::idText(5), 640, 360, bounds);
    EXPECT_TRUE(m_board->getCurrentPage()->getWidgets().empty()) << "no main screen";

    m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    // The two dropped inserts used the same identifier and left nothing behind that would block
    // this one.
    m_board->insertVideoWidget("camera", VLTest::idText(5), 640, 360, bounds);
    const auto widgets = m_board->getCurrentPage()->getWidgets();
    ASSERT_EQ(widgets.size(), 1u);
    const auto video = std::dynamic_pointer_cast<DataModel::LiveVideoWidget>(widgets[0]);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getId().str(), VLTest::idText(5));
    EXPECT_EQ(video->getSourceId(), "camera");
}

TEST_F(ChannelBoardTest, AnInsertedLiveVideoIsSentToTheOthersOnce) {
    // Made before the inserts, so that their actions are recorded.
    VLTest::SessionRecorder recorder;
    setTopicPage(VLTest::numberedPage(1, 1));
    m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    m_board->executeUICommands();
    const Rect bounds(0, 80, 320, 180);
    m_board->insertVideoWidget("camera", VLTest::idText(5), 640, 360, bounds);
    m_board->insertVideoWidget("camera", VLTest::idText(5), 640, 360, bounds);
    // The text block comes after the video in the sync service's order: once it is sent,
    // everything the video inserts made has been sent too.
    ASSERT_TRUE(m_board->insertTextWidget(Guid(VLTest::idText(6)), "after", "#ff000000",
                                          "#00ffffff", 20, Rect(0, 0, 100, 40)));
    // Waits for the marker's id as the last action, not for a count: a second video action would
    // come before it and show up in the size check.
    ASSERT_TRUE(recorder->waitForActions([](const std::vector<std::string>& actions) {
        return !actions.empty() &&
               nlohmann::json::parse(actions.back())["_id"] == VLTest::idText(6);
    }));

    const auto sent = recorder->actions();
    ASSERT_EQ(sent.size(), 2u) << "the second insert of the same stream sends nothing";
    const auto video = nlohmann::json::parse(sent[0]);
    EXPECT_EQ(video["packetType"], kPacketWidget);
    EXPECT_EQ(video["widgetType"], "LiveVideoWidget");
    EXPECT_EQ(video["_id"], VLTest::idText(5));
    EXPECT_EQ(video["streamWidth"], 640);
    EXPECT_EQ(video["targetId"], VLTest::idText(1)) << "it lies on the shown page";
    m_board->releaseScreen("PRIMARY");
}

TEST_F(ChannelBoardTest, ConcurrencyPagesSetWhileFramesRender) {
    m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    constexpr int kPages = 200;
    std::vector<std::shared_ptr<DataModel::Page>> pages;
    for (int i = 1; i <= kPages; ++i) pages.push_back(VLTest::numberedPage(i, kPages));
    // Created before the thread starts, so getTopic() has a topic to return there.
    DataHub::instance()->createTopic("room");
    std::atomic<bool> done{false};
    std::thread executor([&] {
        for (const auto& page : pages) DataHub::instance()->getTopic()->setPage(page);
        // Set after the last setPage(), so frames keep running for as long as pages are being set.
        done = true;
    });
    while (!done) {
        m_board->executeUICommands();
        m_board->renderScreen("PRIMARY");
        // The result is not used: the call reads the current page while the other thread replaces
        // it.
        m_board->getCurrentPage();
    }
    executor.join();
    // The last page may arrive after the loop's final executeUICommands(), so one more run is
    // needed to show it.
    m_board->executeUICommands();
    EXPECT_EQ(m_board->getCurrentPage(), pages.back());
    const auto notices = VLTest::appNotifications();
    ASSERT_FALSE(notices.empty());
    // How many pages are notified depends on timing; what must hold is that the last notice names
    // the last page.
    EXPECT_EQ(notices.back(), "notify_page_number_changed(200,200,true)");
}

// A page built on the executor reads the size while a new document sets it on the session's
// thread: it must see one size or the other, never the new width with the old height.
TEST(ChannelBoardConcurrency, TheBoardSizeIsReadAsOnePair) {
    VLCore::ChannelBoard board;
    // The sides must be equal before reading starts: a size such as 2048 by 1280 would be counted
    // as torn.
    board.setBoardSize(1000, 1000);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Switches between 1000 by 1000 and 1001 by 1001, so an unequal pair can come just from a
        // read that mixes two writes.
        for (int i = 0; i < 20000; ++i) board.setBoardSize(1000 + i % 2, 1000 + i % 2);
        done = true;
    });
    int torn = 0;
    while (!done) {
        const auto [width, height] = board.getBoardSize();
        // Counted here and checked after the join: a fatal check inside the loop would leave while
        // the writer is joinable, and destroying such a thread ends the program.
        if (width != height) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}
