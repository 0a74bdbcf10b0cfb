/*
 * Executes commands of different kinds and checks the action each one sends, or that nothing is
 * sent, along with its effects on the log, the widget handles, the zoom mode and the application's
 * notices. Page commands work out their target from the topic's current page, so a test first
 * shows a numbered page. Sent messages are read up to a marker command that runs after the tested
 * step. The last test reaches the same commands through a swipe gesture and the board's command
 * queue.
 */
#include "core/command/ui_command.h"
#include "core/action/command_action.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "render/gesture/gesture.h"
#include "render/scene/main_screen.h"
#include "render/view/single_page_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace VLCore;
using Command::UICommand;
using nlohmann::json;

namespace {

// Expected parameter of an insertion at the front, where no page precedes the new one.
const char* const kNullId = "00000000-0000-0000-0000-000000000000";
// Has the form of an id and differs from kNullId, so the front insertion shows that the command's
// own parameter is ignored, while the other insertion and the deletion show it sent unchanged.
const std::string kPageParameter = "12345678-1234-1234-1234-123456789abc";

std::shared_ptr<UICommand> command(int kind, int intParameter = 0,
                                   const std::string& parameter = "") {
    auto made = std::make_shared<UICommand>();
    made->setType(kind);
    made->setIntParameter(intParameter);
    made->setParameter(parameter);
    return made;
}

// The meeting's topic shows page pageNo of pageSum.
void showTopicPage(int pageNo, int pageSum) {
    DataHub::instance()->createTopic("room");
    DataHub::instance()->getTopic()->setPage(VLTest::numberedPage(pageNo, pageSum));
}

// Runs the step, then a marker command known to send: the sync service sends in push order, so
// the messages before the marker are the step's.
std::vector<json> sentBy(const std::function<void()>& step, VLTest::RecordingSession& session) {
    // The result starts from the recorder's first message, not from this call, and the marker's
    // name is fixed. Each call therefore needs a recorder of its own: on a second call the first
    // marker could end the wait too early.
    step();
    command(Command::kDeletePage, 0, "marker")->execute();
    const auto isMarker = [](const std::string& text) {
        return json::parse(text)["CommandParameter"] == "marker";
    };
    EXPECT_TRUE(session.waitForActions([&](const std::vector<std::string>& actions) {
        return !actions.empty() && isMarker(actions.back());
    }));
    std::vector<json> messages;
    for (const auto& text : session.actions()) messages.push_back(json::parse(text));
    // Drops the marker. The failed expectation above does not stop the function, so after a
    // timeout the list can be empty, and pop_back on an empty vector is undefined.
    if (!messages.empty()) messages.pop_back();
    return messages;
}

std::vector<json> sentBy(UICommand& tested, VLTest::RecordingSession& session) {
    return sentBy([&] { tested.execute(); }, session);
}

}  // namespace

class UICommands : public VLTest::SessionFixture {};

TEST_F(UICommands, EachKindSendsItsCommandAction) {
    // Next and previous count from the current page: on page 3 of 5 they send 4 and 2, and at page
    // 5 or page 1 they send nothing. A new page goes to the end, so 5 pages give 6 even from page
    // 2. Going to a page takes the integer parameter. The rows with bare numbers set both
    // parameters and still expect silence.
    const struct {
        int kind, pageNo, pageSum, intParameter;
        std::string parameter;
        int code;  // 0: nothing is sent
        std::string sent;
    } cases[] = {
        {Command::kNextPage, 3, 5, 0, "", kCommandPageChange, "4"},
        {Command::kPreviousPage, 3, 5, 0, "", kCommandPageChange, "2"},
        {Command::kNextPage, 5, 5, 0, "", 0, ""},
        {Command::kPreviousPage, 1, 5, 0, "", 0, ""},
        {Command::kNewPage, 2, 5, 0, "", kCommandPageChange, "6"},
        {Command::kGoToPage, 1, 5, 3, "", kCommandPageChange, "3"},
        {Command::kInsertPageAtFront, 1, 5, 0, kPageParameter, kCommandInsertPage, kNullId},
        {Command::kInsertPageAfter, 1, 5, 0, kPageParameter, kCommandInsertPage, kPageParameter},
        {Command::kDeletePage, 1, 5, 0, kPageParameter, kCommandDeletePage, kPageParameter},
        {0, 3, 5, 3, kPageParameter, 0, ""},
        {1, 3, 5, 3, kPageParameter, 0, ""},
        {4, 3, 5, 3, kPageParameter, 0, ""},
        {14, 3, 5, 3, kPageParameter, 0, ""},
        {15, 3, 5, 3, kPageParameter, 0, ""},
        {16, 3, 5, 3, kPageParameter, 0, ""},
        {17, 3, 5, 3, kPageParameter, 0, ""},
        {23, 3, 5, 3, kPageParameter, 0, ""},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each row, since sentBy returns everything recorded so far.
        VLTest::SessionRecorder recorder;
        showTopicPage(c.pageNo, c.pageSum);
        const auto tested = command(c.kind, c.intParameter, c.parameter);
        // Set to an id that is not the page's on purpose: the action is still expected to name the
        // topic's page as its target.
        tested->setTargetId(Guid(VLTest::idText(77)));
        const auto sent = sentBy(*tested, *recorder);
        if (c.code == 0) {
            EXPECT_TRUE(sent.empty()) << "kind " << c.kind << " on " << c.pageNo;
            continue;
        }
        // Ends the whole test, not just the row, because the checks below index sent[0].
        ASSERT_EQ(sent.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(sent[0]["packetType"], kPacketCommand);
        EXPECT_EQ(sent[0]["CommandCode"], c.code) << "kind " << c.kind;
        EXPECT_EQ(sent[0]["CommandParameter"], c.sent) << "kind " << c.kind;
        EXPECT_EQ(sent[0]["meetingId"], "room");
        EXPECT_EQ(sent[0]["pageId"], VLTest::idText(c.pageNo)) << "the topic's page";
        EXPECT_EQ(sent[0]["targetId"], VLTest::idText(c.pageNo)) << "no target: the page";
    }
}

TEST_F(UICommands, BoardPagesWithoutACurrentPageAreLoggedAndNotSent) {
    // No topic is created here, so there is no current page to count from. All three kinds are
    // expected to log the same line.
    for (const int kind : {Command::kNextPage, Command::kPreviousPage, Command::kNewPage}) {
        VLTest::SessionRecorder recorder;
        VLTest::QtMessageRecorder messages;
        EXPECT_TRUE(sentBy(*command(kind), *recorder).empty()) << kind;
        const auto lines = messages.messages();
        // Searches all captured lines, so other messages logged meanwhile do not disturb the test.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("command page down not get page id error...") != std::string::npos;
        })) << kind;
    }
}

TEST_F(UICommands, ReceivedGoToPageSendsNothing) {
    showTopicPage(1, 5);
    const auto received = command(Command::kGoToPage, 3);
    // Turns the command into one received from elsewhere. With the flag at its default, the same
    // command and page number send a page change, as the table above shows.
    received->setBroadcast(false);
    EXPECT_TRUE(sentBy(*received, session()).empty());
}

TEST_F(UICommands, ZoomViewSwitchesWidgetHandlesOffAndOnAgain) {
    const auto board = getChannelBoard();
    // Run before a screen exists, to show that the command then leaves the handles on. The real
    // switch follows once the main screen has been created.
    command(Command::kEnterZoomView)->execute();
    EXPECT_TRUE(board->areWidgetHandlesEnabled()) << "no main screen: nothing happens";

    const auto screen = board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    command(Command::kEnterZoomView)->execute();
    EXPECT_FALSE(board->areWidgetHandlesEnabled());
    EXPECT_TRUE(screen->isZoomMode());
    command(Command::kLeaveZoomView)->execute();
    EXPECT_TRUE(board->areWidgetHandlesEnabled());
    EXPECT_FALSE(screen->isZoomMode());
}

TEST_F(UICommands, ShowCurrentPageShowsTheTopicsPageAgain) {
    getChannelBoard()->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    showTopicPage(2, 4);
    // Cleared after the topic's page is set, so the list below holds just what the command itself
    // raises: first the background, then page 2 of 4.
    VLTest::clearAppNotifications();
    command(Command::kShowCurrentPage)->execute();
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_background_color_changed(#ffffffff)",
                                        "notify_page_number_changed(2,4,true)"}));
}

TEST_F(UICommands, APageSwipeTurnsTheBoardsPageAtTheNextPaint) {
    // From page 3 of 5, state 2 asks for page 4 and state 3 for page 2. States 1 and 4 turn
    // nothing.
    const struct {
        int state;
        std::string sent;  // empty: nothing is sent
    } cases[] = {{2, "4"}, {3, "2"}, {1, ""}, {4, ""}};
    const auto view = std::make_shared<VLRender::View::SinglePageView>(nullptr);
    for (const auto& c : cases) {
        VLTest::SessionRecorder recorder;
        // Puts the topic back on page 3 for each row, so the expected numbers do not depend on the
        // rows before.
        showTopicPage(3, 5);
        VLRender::Gesture::PageSwipeGesture swipe(c.state);
        const auto sent = sentBy(
            [&] {
                // The swipe leaves its command with the board, and executeUICommands runs it as a
                // paint would. Both belong inside the step, so that the page change is pushed
                // ahead of the marker.
                view->onPageSwipe(swipe);
                getChannelBoard()->executeUICommands();
            },
            *recorder);
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty()) << "state " << c.state;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << "state " << c.state;
        EXPECT_EQ(sent[0]["CommandCode"], kCommandPageChange) << "state " << c.state;
        EXPECT_EQ(sent[0]["CommandParameter"], c.sent) << "state " << c.state;
    }
}
