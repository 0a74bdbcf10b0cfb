// What two people do on one board at the same moment, through the stand-in: strokes drawn while
// the page changes, and one text block edited by both at once, end the same on every board.
#include "core/command/ui_command.h"
#include "core/datamodel/page.h"
#include "core/hub/action_executor_pool.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_file_interface.h"
#include "io/velorin_menu_interface.h"
#include "io/velorin_render_interface.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/meeting_board.h"
#include "support/peer_meeting_fixture.h"
#include "support/stand_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace shared_input_test {

using namespace VLTest::PeerMeeting;

constexpr auto kFrame = std::chrono::milliseconds(16);
const char* const kTextBlock = "eeeeeeee-0000-0000-0000-0000000000e1";

// Generous: what a board shows settles within a second or two.
constexpr auto kSettle = std::chrono::seconds(30);

// Asks until the condition holds, the question itself a round trip to a peer.
template <class Condition>
bool within(std::chrono::seconds limit, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A (this process) and B (a peer process) on one topic whose pages the stand-in keeps.
class SharedInput : public VLTest::PeerMeetingFixture {
protected:
    void SetUp() override {
        PeerMeetingFixture::SetUp();
        nlohmann::json page = VLTest::pageJson(VLTest::idText(1));
        page["meetingId"] = kTopic;
        m_server.rememberBoard(page);
        ASSERT_EQ(VLIO::VelorinBusinessInterface::login(kSenderA, kSessionA), 0);
        VLIO::VelorinBusinessInterface::joinChatRoom(kSessionA, kRoom);
        ASSERT_TRUE(VLTest::joinMeetingBoard(kTopic, kBoardScreen, kBoardWidth, kBoardHeight));
        ASSERT_TRUE(VLTest::eventually([] {
            VLIO::VelorinRenderInterface::render(kBoardScreen);
            return VLCore::getChannelBoard()->isCurrentPageShown();
        }));
    }
    // A frame, as the canvas draws one every 16 ms.
    static void frame() {
        VLIO::VelorinRenderInterface::render(kBoardScreen);
        std::this_thread::sleep_for(kFrame);
    }
    // The id of the page A's main screen shows, sliding in or lying still.
    static std::string shownPageId() {
        const auto screen = VLCore::getChannelBoard()->getMainScreen();
        const auto scene = screen ? screen->getPageScene() : nullptr;
        const auto view = scene ? scene->getPageView() : nullptr;
        return view ? view->getId().str() : "";
    }
    // A stroke of mouse samples a frame apart, across the board at that height.
    void drawStroke(float y, int samples) {
        for (int i = 0; i < samples; ++i) {
            const int phase = i == 0 ? 0 : i + 1 < samples ? 1 : 2;
            m_time += static_cast<int>(kFrame.count());
            ASSERT_TRUE(VLIO::VelorinRenderInterface::handleInput(
                kBoardScreen, kMouseSource, phase, 1, (300.0f + 40.0f * i) / kBoardWidth,
                y / kBoardHeight, 0.5f, m_time, 0.0));
            frame();
        }
    }
    // A's page of that number, lying still, with its document from the stand-in.
    static bool goToPage(int number) {
        VLIO::VelorinMenuInterface::sendUICommand(VLCore::Command::kGoToPage,
                                                  std::to_string(number));
        return VLTest::eventually([number] {
            VLIO::VelorinRenderInterface::render(kBoardScreen);
            const auto board = VLCore::getChannelBoard();
            const auto page = board->getCurrentPage();
            return page && page->getPageNo() == number && board->isCurrentPageShown() &&
                   shownPageId() == page->getId().str();
        });
    }
    // The peer's answer to the question: its first line from then on that starts with it.
    static std::string answerOf(VLTest::ChildProcess& peer, const std::string& question,
                                std::chrono::seconds limit) {
        const size_t from = peer.lines().size();
        peer.writeLine(question);
        std::string said;
        peer.waitForLine(
            [&](const std::string& line) {
                if (line.rfind(question, 0) != 0) return false;
                said = line;
                return true;
            },
            limit, from);
        return said;
    }
    // The peer's answer to "strokes" once it says `count`, or its last answer.
    static std::string peerStrokes(VLTest::ChildProcess& peer, size_t count) {
        const std::string wanted = "strokes " + std::to_string(count);
        std::string last;
        within(kSettle, [&] {
            last = answerOf(peer, "strokes", std::chrono::seconds(10));
            return last == wanted;
        });
        return last;
    }
};

// A stroke begun 0, 16, 100 or 300 ms after a new page is asked for, or after each page of a
// storm of pages asked for one after the other, lies on the page A's screen showed at its pen-down:
// on A's board and on B's, each page looked at again once all is drawn. On a loaded machine the
// screen is late: the new page is already current while the screen still shows the one before,
// and a stroke begun then belongs to the page shown.
TEST_F(SharedInput, StrokesBegunAsThePageChangesStayOnThePageShownOnEveryBoard) {
    constexpr int kSamples = 6;
    const struct {
        const char* what;
        int pages;
        int afterMs;
        bool screenLate;
    } rows[] = {
        {"0 ms after", 1, 0, false},
        {"16 ms after", 1, 16, false},
        {"100 ms after", 1, 100, false},
        {"300 ms after", 1, 300, false},
        {"a storm of 20 pages", 20, 0, false},
        {"0 ms after, the screen late", 1, 0, true},
        {"16 ms after, the screen late", 1, 16, true},
        {"a storm of 20 pages, the screen late", 20, 0, true},
    };
    const auto peer = startPeer(kSenderB, kSessionB);
    ASSERT_FALSE(HasFailure());
    const auto board = VLCore::getChannelBoard();
    std::map<std::string, size_t> drawnOn;
    int strokes = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (int page = 0; page < row.pages; ++page) {
            // The new page reaches A only after the frame that sends its request: on a busy
            // machine the stand-in's answer would come within that frame, which shows it.
            if (row.screenLate) m_server.holdRelay(kSessionA, true);
            VLIO::VelorinMenuInterface::sendUICommand(VLCore::Command::kNewPage, "0");
            if (row.screenLate) {
                // One frame sends the request; none follows until a new page is current.
                VLIO::VelorinRenderInterface::render(kBoardScreen);
                const std::string shown = shownPageId();
                m_server.holdRelay(kSessionA, false);
                ASSERT_TRUE(within(kSettle, [&] {
                    const auto current = board->getCurrentPage();
                    return current && current->getId().str() != shown && board->isPageShowPending();
                }));
                std::this_thread::sleep_for(std::chrono::milliseconds(row.afterMs));
                ASSERT_EQ(shownPageId(), shown);
            } else {
                for (int waited = 0; waited < row.afterMs;
                     waited += static_cast<int>(kFrame.count()))
                    frame();
            }
            ++drawnOn[shownPageId()];
            drawStroke(60.0f + 20.0f * static_cast<float>(strokes++ % 50), kSamples);
        }
    }
    ASSERT_TRUE(VLTest::eventually([&] {
        VLIO::VelorinRenderInterface::render(kBoardScreen);
        return board->isCurrentPageShown() && !VLIO::VelorinRenderInterface::render(kBoardScreen);
    }));
    const int pages = board->getCurrentPage()->getPageSum();
    // New pages asked for faster than they come may be the same page.
    ASSERT_GE(pages, 1 + 4);

    size_t found = 0;
    for (int number = 1; number <= pages; ++number) {
        ASSERT_TRUE(goToPage(number)) << "page " << number;
        const std::string id = board->getCurrentPage()->getId().str();
        const size_t expected = drawnOn.count(id) ? drawnOn.at(id) : 0;
        VLTest::eventually([&] {
            VLIO::VelorinRenderInterface::render(kBoardScreen);
            return VLTest::finishedStrokes().size() == expected;
        });
        EXPECT_EQ(VLTest::finishedStrokes().size(), expected) << "A, page " << number;
        EXPECT_EQ(peerStrokes(*peer, expected), "strokes " + std::to_string(expected))
            << "B, page " << number;
        found += expected;
    }
    EXPECT_EQ(found, static_cast<size_t>(strokes)) << "strokes drawn on no page shown";
    EXPECT_EQ(peer->finish(), 0);
}

// Both edit one text block while neither runs what it receives (as when the edits cross on the
// wire), once each and 20 times each: every board, and a participant who comes later, ends with
// the same text, the last edit of one of them.
TEST_F(SharedInput, OneTextBlockEditedOnTwoBoardsAtOnceEndsTheSameEverywhere) {
    const auto pageId = VLCore::getChannelBoard()->getCurrentPage()->getId().str();
    const auto peer = startPeer(kSenderB, kSessionB);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(VLIO::VelorinFileInterface::insertText(kTextBlock, "start", "#ffff0000",
                                                       "#00000000", 20, 100, 200, 300, 80));
    ASSERT_TRUE(peer->waitForText(std::string("text ") + kTextBlock + " start")) << peer->output();
    const auto executors = VLCore::DataHub::instance()->getExecutorPool();

    // The texts each board shows, in the peer's form.
    const auto textsOfA = [] {
        std::string shown = "texts";
        for (const auto& text : VLTest::shownTexts()) shown += " | " + text;
        return shown;
    };
    const auto textsOf = [](VLTest::ChildProcess& other) {
        return answerOf(other, "texts", std::chrono::seconds(30));
    };

    for (const int edits : {1, 20}) {
        SCOPED_TRACE(std::to_string(edits) + " edits each");
        const std::string round = "round " + std::to_string(edits);
        executors->stop();
        ASSERT_TRUE(peer->writeLine("executor stop"));
        ASSERT_TRUE(peer->waitForText("executor stopped"));
        for (int i = 1; i <= edits; ++i) {
            const std::string index = std::to_string(i);
            VLTest::editTextBlock(kTextBlock, round + " A " + index);
            ASSERT_TRUE(peer->writeLine(std::string("edit text ") + kTextBlock + " " + round +
                                        " B " + index));
        }
        ASSERT_TRUE(peer->waitForText(std::string("edited ") + kTextBlock + " " + round + " B " +
                                      std::to_string(edits)));
        // Each edit reaches the other before either runs what it received.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        executors->start();
        ASSERT_TRUE(peer->writeLine("executor start"));

        const std::string lastA = round + " A " + std::to_string(edits);
        const std::string lastB = round + " B " + std::to_string(edits);
        std::string onA, onB;
        within(kSettle, [&] {
            VLIO::VelorinRenderInterface::render(kBoardScreen);
            onA = textsOfA();
            onB = textsOf(*peer);
            return onA == onB;
        });
        EXPECT_EQ(onA, onB);
        const std::string prefix = std::string("texts | text ") + kTextBlock + " ";
        EXPECT_TRUE(onA == prefix + lastA || onA == prefix + lastB) << onA;

        const auto late = startPeer(kSenderC, kSessionC);
        // Its page comes after its "ready".
        std::string onLate;
        within(kSettle, [&] {
            onLate = textsOf(*late);
            return onLate == onA;
        });
        EXPECT_EQ(onLate, onA) << "a participant who came later";
        EXPECT_EQ(late->finish(), 0);
    }
    EXPECT_EQ(peer->finish(), 0);
}

}  // namespace shared_input_test
