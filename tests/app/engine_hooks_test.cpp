/*
 * Calls the notify_ hooks as the engine would, some from a separate thread, and checks what
 * arrives at the service facades and the room. A hook only queues its work, so each test spies on
 * a facade, fires the hooks, joins the engine thread if there is one, and then lets the events run
 * before it looks. Where something must happen the tests can wait for it, and where nothing must
 * happen they wait a fixed moment. The participant tests enter a room first, since their hooks
 * change its users.
 */
#include "app/board_fixture.h"

#include "io/app_notify.h"
#include "model/room.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"

#include <QSignalSpy>
#include <QThread>

#include <thread>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::service::single_view_type;
using mardusk::velorin::service::whiteboardsvc;

namespace {

// Lets every queued hook run.
void wait_a_moment() {
    // The condition is never true, so the wait runs to its full limit. That suits checks that
    // something did not happen, which no condition could signal.
    VLTest::wait_until([] { return false; }, 50);
}

class EngineHooksTest : public VLTest::AppTest {};

TEST_F(EngineHooksTest, SingleViewKindsMapOntoViewTypes) {
    QSignalSpy entered(whiteboardsvc::instance(), &whiteboardsvc::on_enter_single_view_mode);
    // The order pairs the kinds that share a view type: 0 and 4 give 0, 1 gives 1, 3 and 2 give 2,
    // and 7, which has no mapping, passes through unchanged. Each call signals, even while the
    // single view is already on.
    for (int kind : {0, 4, 1, 3, 2, 7})
        notify_enter_single_view_mode(kind, "w", "t", {1, 2}, {3, 9, true, ""});
    wait_a_moment();
    ASSERT_EQ(entered.count(), 6);
    QList<int> types;
    for (const auto& call : entered) types << call.at(2).value<single_view_type>();
    EXPECT_EQ(types, QList<int>({0, 0, 1, 2, 2, 7}));
    // Arguments 3 and 4 are the first two numbers of the page record, and argument 5 is the list
    // of ints passed before it.
    EXPECT_EQ(entered.at(0).at(3), 3);
    EXPECT_EQ(entered.at(0).at(4), 9);
    EXPECT_EQ(entered.at(0).at(5).value<std::vector<int>>(), std::vector<int>({1, 2}));
    EXPECT_TRUE(whiteboardsvc::instance()->status().single_view);
    notify_leave_single_view_mode();
    wait_a_moment();
    EXPECT_FALSE(whiteboardsvc::instance()->status().single_view);
}

TEST_F(EngineHooksTest, IgnoredEventsChangeNothing) {
    auto* board = whiteboardsvc::instance();
    // Sets the starting page before the spies exist, so this change is not counted.
    board->update_page_number(1, 1);
    QSignalSpy pages(board, &whiteboardsvc::on_page_number_changed);
    QSignalSpy created(board, &whiteboardsvc::on_new_text_block_received);
    QSignalSpy updated(board, &whiteboardsvc::on_update_text_block_received);
    QSignalSpy font(board, &whiteboardsvc::on_font_size_changed);
    // The false flag makes the report void: the count stays 1 and does not become 5. The same hook
    // with true is applied in the ordering test below.
    notify_page_number_changed(2, 5, false);
    notify_text_block_event("b", "x", "#FF000000", "#00000000", 12, 3, "p");
    notify_text_block_event("b", "x", "#FF000000", "#00000000", 12, 1, "p");
    notify_text_block_event("b", "x", "#FF000000", "#00000000", 14, 2, "p");
    wait_a_moment();
    EXPECT_EQ(pages.count(), 0);
    EXPECT_EQ(board->page_count(), 1);
    // Three events for the same block come to one creation, one font size change and no update.
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(font.count(), 1);
}

// The board's display reports, from an engine thread, as the facade's state and signals.
TEST_F(EngineHooksTest, DisplayReportsReachTheBoardFacade) {
    auto* board = whiteboardsvc::instance();
    QSignalSpy background(board, &whiteboardsvc::background_color_changed);
    QSignalSpy pen(board, &whiteboardsvc::penstyle_changed);
    QSignalSpy size(board, &whiteboardsvc::size_changed);
    QSignalSpy file(board, &whiteboardsvc::on_filepath_ready);
    QSignalSpy document(board, &whiteboardsvc::on_doc_page_number_changed);
    std::thread engine([] {
        notify_background_color_changed("#ff212121");
        notify_board_size_changed(1280, 720);
        notify_filepath_ready("/cache/报告.pdf", "r1", "报告.pdf");
        notify_doc_page_number_changed({3, 12, true, "x"});
    });
    // Joining only proves that the hooks were called. Their effects arrive once this thread
    // processes its events.
    engine.join();
    wait_a_moment();
    ASSERT_EQ(background.count(), 1);
    EXPECT_EQ(background.at(0).at(0), "#ff212121");
    EXPECT_EQ(board->background_color(), QColor(0x21, 0x21, 0x21));
    ASSERT_EQ(pen.count(), 1);
    // None of the four reports mentions a pen, yet a white pen style is signalled along with the
    // dark background.
    EXPECT_EQ(pen.at(0), QVariantList({"#FFFFFFFF", -1}));
    EXPECT_EQ(size.count(), 1);
    EXPECT_EQ(size.value(0), QVariantList({1280, 720}));
    EXPECT_EQ(file.value(0), QVariantList({"/cache/报告.pdf", "r1", "报告.pdf"}));
    // Only the first two fields of the document's page record are passed on.
    EXPECT_EQ(document.value(0), QVariantList({3, 12}));
}

// The hooks under the application's own names do what their engine names do: nothing yet.
TEST_F(EngineHooksTest, TheApplicationsNamesReachTheSameHooks) {
    auto* board = whiteboardsvc::instance();
    QSignalSpy pages(board, &whiteboardsvc::on_page_number_changed);
    std::thread engine([] {
        // The notice speaks of a turned page, but it is only text and must not move the board's
        // page.
        notify_notice_text("Ann 翻了页");
        notify_toast("已经最小了");
        notify_download_ended("r1", "/tmp/none");
        notify_transfer_error("r1", "/tmp/none");
        notify_transfer_finished("r1");
    });
    engine.join();
    wait_a_moment();
    EXPECT_EQ(pages.count(), 0);
}

TEST_F(EngineHooksTest, ConcurrencyHooksFromAnEngineThreadApplyOnTheGuiThreadInOrder) {
    auto* board = whiteboardsvc::instance();
    QList<int> seen;
    bool on_gui = true;
    // The context ties the lambda to this thread, so seen and on_gui need no lock. It is declared
    // after them and thus destroyed first, which disconnects the lambda before they go.
    QObject context;
    QObject::connect(board, &whiteboardsvc::on_page_number_changed, &context,
                     [&](int current, int) {
                         seen << current;
                         on_gui = on_gui && QThread::currentThread() == qApp->thread();
                     });
    std::thread engine([] {
        for (int page = 1; page <= 50; ++page) notify_page_number_changed(page, 50, true);
        // Text that is not JSON, and an object in place of a list, must neither throw nor disturb
        // the page reports queued before them.
        notify_attendees("not json");
        notify_invitees("{}");
    });
    engine.join();
    ASSERT_TRUE(VLTest::wait_until([&] { return seen.size() == 50; }));
    QList<int> expected;
    for (int page = 1; page <= 50; ++page) expected << page;
    // Comparing the whole list catches a lost, merged or swapped report, which a look at the last
    // page alone would miss.
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(on_gui);
    EXPECT_EQ(board->current_page(), 50);
}

class ParticipantHooksTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests may
        // rely on having a room.
        ASSERT_TRUE(enter());
    }
};

TEST_F(ParticipantHooksTest, ConcurrencyInviteesAndOnlineStatesReachTheRoomOnTheGuiThread) {
    QSignalSpy joined(meetingsvc::instance(), &meetingsvc::on_new_participant);
    std::thread engine([] {
        // U1 is the user already in the room, matched regardless of case, so only u2 counts as
        // new.
        notify_invitees(R"([{"accountId":"U1","nickName":"me"},{"accountId":"u2","isOnline":1}])");
        notify_user_online_status("u1", 1, "");
        // An online state for an unknown account must not create a user.
        notify_user_online_status("nobody", 1, "");
        notify_attendees(R"([{"accountId":"u3","nickName":"three","isOnline":1}])");
    });
    engine.join();
    auto* board = mediaboardsvc::instance();
    ASSERT_TRUE(VLTest::wait_until([&] { return board->users().size() == 3; }));
    // The third user comes from the last hook, so the earlier ones are applied by now. The extra
    // moment gives a surplus join signal time to show up.
    wait_a_moment();
    ASSERT_EQ(joined.count(), 1);
    EXPECT_EQ(joined.at(0).at(0), "u2");
    // The invitation gave no role, so u2 gets 1.
    EXPECT_EQ(board->current_room()->find_user("u2")->role(), 1u);
    EXPECT_TRUE(board->current_room()->find_user("u2")->is_online());
    EXPECT_TRUE(board->self_user()->is_online());
    EXPECT_TRUE(board->current_room()->find_user("u3")->is_online());
}

}  // namespace
