#include "app/board_fixture.h"
#include "app/host_link_fixture.h"

#include "io/app_notify.h"
#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "support/run_cost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <iostream>
#include <thread>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
using VLTest::AppWorld;
using VLTest::requests_to;

namespace {

// Base of the fixtures below. It puts back the join reply, which a test may have replaced with a
// failing one.
class BoardEntryTest : public VLTest::BoardTest {
protected:
    void TearDown() override {
        AppWorld::get().stand_in().overrideHttp("/Velorin/meeting/join", std::nullopt);
        BoardTest::TearDown();
    }
};

// The three signals must come in a fixed order, and both the meeting topic and the chat room must
// be joined on entry and left on close.
TEST_F(BoardEntryTest, EntryBuildsTheRoomJoinsTopicAndChatRoomThenSignalsInOrder) {
    auto* board = mediaboardsvc::instance();
    QStringList order;
    QObject context;
    // One lambda can serve the three signals because they have the same member pointer type; the
    // captured pointer tells it which one fired.
    for (auto signal : {&mediaboardsvc::on_joining_room, &mediaboardsvc::on_join_room,
                        &mediaboardsvc::on_meeting_mode_ready}) {
        // The context object is declared after the list, so it is destroyed first and takes the
        // connections with it before the list they write to goes away.
        QObject::connect(board, signal, &context, [&order, signal] {
            order << (signal == &mediaboardsvc::on_joining_room ? "joining"
                      : signal == &mediaboardsvc::on_join_room  ? "joined"
                                                                : "ready");
        });
    }
    // The member list names one account of the user list and one stranger. The stranger must not
    // become a user, which is why a single user is expected below.
    QJsonObject params = board_params();
    QJsonObject info = params["meetingInfo"].toObject();
    info["members"] = QJsonArray{QJsonObject{{"accountId", "u1"}, {"modeRoleType", 8}},
                                 QJsonObject{{"accountId", "ghost"}, {"modeRoleType", 4}}};
    // toObject() returns a copy, so the changed object has to be stored back or the entry would
    // see the old one.
    params["meetingInfo"] = info;
    ASSERT_TRUE(enter(params));

    EXPECT_EQ(order, QStringList({"joining", "joined", "ready"}));
    EXPECT_TRUE(requests_to("/Velorin/meeting/join").back().request_line.contains("topicId=T"));
    EXPECT_TRUE(requests_to("/Velorin/chat/joinChatRoom").back().body.contains("chatRoomId=12"));
    EXPECT_EQ(board->topic_id(), "T");
    EXPECT_EQ(board->room_id(), "12");
    EXPECT_EQ(board->subject(), "S");
    EXPECT_EQ(board->node_id(), "N");
    EXPECT_TRUE(board->current_room()->permission_mode());
    // A time in milliseconds that does not fit 32 bits, so it also shows that the value is not cut
    // on its way from the JSON.
    EXPECT_EQ(board->current_room()->open_time(), 1700000000000);
    ASSERT_EQ(board->users().size(), 1);
    ASSERT_FALSE(board->self_user().isNull());
    EXPECT_TRUE(board->self_user()->is_host());
    EXPECT_FALSE(board->self_user()->is_presenter());

    board->close();
    EXPECT_TRUE(requests_to("/Velorin/meeting/leave").back().request_line.contains("topicId=T"));
    EXPECT_TRUE(requests_to("/Velorin/chat/leaveChatRoom").back().body.contains("chatRoomId=12"));
}

// The second entry comes without a close in between. Its list holds u2 alone, so the first entry's
// u1 must be gone, and with it the user that stands for this participant.
TEST_F(BoardEntryTest, ASecondEntryReplacesTheUsersAndForwardsTheNewSubject) {
    ASSERT_TRUE(enter());
    QJsonObject params = board_params();
    params["userList"] = QJsonArray{QJsonObject{{"accountId", "u2"}}};
    ASSERT_TRUE(enter(params));
    ASSERT_EQ(mediaboardsvc::instance()->users().size(), 1);
    EXPECT_EQ(mediaboardsvc::instance()->users().at(0)->account_id(), "u2");
    EXPECT_TRUE(mediaboardsvc::instance()->self_user().isNull());

    // Two entries have happened by now, so a count of exactly one shows that the new room's change
    // is forwarded, and not once per entry.
    QSignalSpy subject(mediaboardsvc::instance(), &mediaboardsvc::subject_changed);
    mediaboardsvc::instance()->set_subject("new");
    EXPECT_EQ(subject.count(), 1);
}

// Chat room ids are kept as they arrive: a number past 32 bits, or a text.
TEST_F(BoardEntryTest, RoomIdsKeepTheirValue) {
    // Numbers arrive as doubles. Printed with Qt's default of six significant digits, 3000000000
    // would become "3e+09", so the expected texts demand the digits in full.
    const struct {
        QJsonValue roomId;
        const char* expected;
    } cases[] = {
        {3000000000.0, "3000000000"},
        // The largest a JSON number of the host link keeps whole.
        {9007199254740992.0, "9007199254740992"},
        {"room-7", "room-7"},
        {12, "12"},
    };
    for (const auto& c : cases) {
        QJsonObject params = board_params();
        params["roomId"] = c.roomId;
        ASSERT_TRUE(enter(params)) << c.expected;
        EXPECT_EQ(mediaboardsvc::instance()->room_id(), c.expected);
        // endsWith rather than contains: "chatRoomId=12" would also be found inside
        // "chatRoomId=120", while here nothing may follow the id.
        EXPECT_TRUE(requests_to("/Velorin/chat/joinChatRoom")
                        .back()
                        .body.endsWith(QString("chatRoomId=") + c.expected))
            << requests_to("/Velorin/chat/joinChatRoom").back().body.toStdString();
        mediaboardsvc::instance()->close();
    }
}

// The first entry succeeds on purpose: it fills the room, so the empty fields afterwards show that
// the failed entry cleared them and not that they were never set.
TEST_F(BoardEntryTest, AFailedEntryLeavesAnEmptyRoom) {
    ASSERT_TRUE(enter());
    AppWorld::get().stand_in().overrideHttp("/Velorin/meeting/join", R"({"state":false})");
    EXPECT_FALSE(enter());
    auto* board = mediaboardsvc::instance();
    EXPECT_TRUE(board->topic_id().isEmpty());
    EXPECT_TRUE(board->room_id().isEmpty());
    EXPECT_TRUE(board->users().isEmpty());
    EXPECT_TRUE(board->self_user().isNull());
    EXPECT_TRUE(board->author_user().isNull());
}

// "U1" has to match the known u1 despite its case: the nickname stays "me", and with no isOnline
// in its object the user counts as offline. The unknown u2 is added behind it, online.
TEST_F(BoardEntryTest, MergingParticipantsChangesOnlyOnlineStatesOfKnownAccounts) {
    ASSERT_TRUE(enter());
    auto* board = mediaboardsvc::instance();
    board->self_user()->set_nickname("me");
    board->merge_participants(QJsonArray{
        QJsonObject{{"accountId", "U1"}, {"nickName", "other"}},
        QJsonObject{{"accountId", "u2"}, {"nickName", "two"}, {"isOnline", 1}},
    });
    EXPECT_EQ(board->self_user()->nickname(), "me");
    EXPECT_FALSE(board->self_user()->is_online());
    ASSERT_EQ(board->users().size(), 2);
    EXPECT_TRUE(board->users().at(1)->is_online());
    EXPECT_TRUE(board->has_other_online_user());

    board->merge_participants(QJsonArray{QJsonObject{{"accountId", "u2"}, {"isOnline", 0}}});
    EXPECT_FALSE(board->users().at(1)->is_online());
}

// A board entered with 32,000 users took 212 s and 16,000 attendees in one message 55 s (a
// linear search per entry and per member): entry, meeting members and attendee lists now cost
// time linear in their size. The time is the GUI thread's CPU time, which the machine's load
// leaves alone.
TEST_F(BoardEntryTest, RoomsOfThousandsCostTimeLinearInTheirSize) {
    // Milliseconds of CPU per user at the smallest size, the yardstick for the larger ones.
    double first_per_user = 0;
    for (int users : {2000, 4000, 8000}) {
        QJsonArray list, members, attendees;
        for (int i = 0; i < users; ++i) {
            const QString id = QString("m%1").arg(i);
            list.append(QJsonObject{{"accountId", id}, {"nickName", QString("成员 %1").arg(i)}});
            // The members carry their ids in upper case and the users in lower case, so the
            // measured entry includes matching them without regard to case.
            members.append(QJsonObject{
                {"accountId", id.toUpper()}, {"modeRoleType", 1}, {"sessionId", "s" + id}});
            attendees.append(QJsonObject{{"accountId", id}, {"isOnline", 1}});
        }
        QJsonObject params = board_params();
        params["userList"] = list;
        QJsonObject info = params["meetingInfo"].toObject();
        info["members"] = members;
        params["meetingInfo"] = info;
        // Built before the measuring starts, so making the JSON text is not counted in the cost of
        // its arrival.
        const std::string online =
            QJsonDocument(attendees).toJson(QJsonDocument::Compact).toStdString();

        const VLTest::RunCost entry = VLTest::costOf([&] { ASSERT_TRUE(enter(params)); });
        const VLTest::RunCost arrival = VLTest::costOf([&] {
            // From the session's thread, as the engine reports them.
            std::thread([&] { notify_attendees(online); }).join();
            // The thread has already ended here; turning the event loop lets the GUI thread take
            // in what it reported. The attendees are listed in order, so the last one being online
            // stands for the whole message.
            VLTest::wait_until([&] {
                return mediaboardsvc::instance()
                    ->current_room()
                    ->find_user(QString("m%1").arg(users - 1))
                    ->is_online();
            });
        });
        const double per_user = double(entry.cpu.count() + arrival.cpu.count()) / users;
        if (first_per_user == 0) first_per_user = per_user;
        std::cout << "[ figures  ] " << users << " users: entry " << entry.time.count() << " ms, "
                  << entry.cpu.count() << " ms of CPU (heap peak " << entry.heap / (1 << 20)
                  << " MB), all online " << arrival.time.count() << " ms, " << arrival.cpu.count()
                  << " ms of CPU (heap peak " << arrival.heap / (1 << 20) << " MB)\n";
        EXPECT_EQ(mediaboardsvc::instance()->users().size(), users);
        EXPECT_EQ(mediaboardsvc::instance()->current_room()->find_user("M7")->session_id(), "sm7");
        // With cost linear in the size, the figure per user stays level; with quadratic cost it
        // grows with the size. For example, 1 ms per user at 2,000 would become 4 ms at 8,000,
        // above the limit of 3 * 1 + 0.5 = 3.5 ms. The added half millisecond keeps very small
        // first figures from failing on noise.
        EXPECT_LT(per_user, 3 * first_per_user + 0.5) << users;
    }
}

// Starts each test inside an entered board and can record the meeting-mode signals that follow.
class MeetingModeTest : public BoardEntryTest {
protected:
    void SetUp() override {
        BoardEntryTest::SetUp();
        ASSERT_TRUE(enter());
    }
    void TearDown() override {
        // Tests replace replies on these paths; they are put back here so that a test that stops
        // early leaves nothing behind for the next one.
        for (const char* path :
             {"/MeetingServer/meeting/openMeetingMode", "/MeetingServer/meeting/getMeetingModeInfo",
              "/MeetingServer/meeting/quitMeetingMode"})
            AppWorld::get().stand_in().overrideHttp(path, std::nullopt);
        BoardEntryTest::TearDown();
    }
    // The order of the meeting-mode signals, as "entered", "ready" and "left".
    void watch_signals() {
        // Called after the entry in SetUp, which emits the ready signal itself; watching from the
        // start would put an extra "ready" at the head of the list.
        auto* board = mediaboardsvc::instance();
        QObject::connect(board, &mediaboardsvc::on_enter_meeting_mode, &m_context,
                         [this] { m_signals << "entered"; });
        QObject::connect(board, &mediaboardsvc::on_meeting_mode_ready, &m_context,
                         [this] { m_signals << "ready"; });
        QObject::connect(board, &mediaboardsvc::on_leave_meeting_mode, &m_context,
                         [this] { m_signals << "left"; });
    }

    // Receiver context of the connections: they end with the fixture, while the service they
    // listen to goes on to the next test.
    QObject m_context;
    QStringList m_signals;
};

TEST_F(MeetingModeTest, EnteringOpensTheModeThenAppliesTheServersInfo) {
    // The values differ from those of the entry (N2 for N, role 4 for 8, an opening time 65 s
    // later), so finding them in the room proves they came from this reply.
    AppWorld::get().stand_in().command(
        {{"cmd", "meeting"},
         {"info",
          {{"onPermission", 0},
           {"openTime", 1700000065000},
           {"node", {{"nodeId", "N2"}, {"name", "weekly"}}},
           {"members", {{{"accountId", "u1"}, {"modeRoleType", 4}}}}}}});
    watch_signals();
    auto* board = mediaboardsvc::instance();
    EXPECT_EQ(reply_of([&](auto done) { board->enter_meeting_mode(done); }),
              QJsonObject({{"state", true}}));

    EXPECT_EQ(m_signals, QStringList({"entered", "ready"}));
    EXPECT_EQ(requests_to("/MeetingServer/meeting/openMeetingMode").size(), 1u);
    EXPECT_FALSE(board->current_room()->permission_mode());
    EXPECT_EQ(board->current_room()->open_time(), 1700000065000);
    EXPECT_EQ(board->node_id(), "N2");
    EXPECT_EQ(board->self_user()->role(), 4u);
}

TEST_F(MeetingModeTest, AFailedReplyEndsTheEntryWithStateFalse) {
    struct Case {
        const char* path;
        const char* reply;
        QStringList signals_seen;
    };
    // A reply without a state counts as failed, just like state false. A failure to open the mode
    // gives no signal; a failure to fetch the info comes after "entered", so just "ready" is
    // missing.
    const Case cases[] = {
        {"/MeetingServer/meeting/openMeetingMode", R"({"state":false})", {}},
        {"/MeetingServer/meeting/openMeetingMode", R"({"result":1})", {}},
        {"/MeetingServer/meeting/getMeetingModeInfo", R"({"state":false})", {"entered"}},
    };
    watch_signals();
    auto* board = mediaboardsvc::instance();
    for (const Case& c : cases) {
        AppWorld::get().stand_in().overrideHttp(c.path, std::string(c.reply));
        m_signals.clear();
        EXPECT_EQ(reply_of([&](auto done) { board->enter_meeting_mode(done); }),
                  QJsonObject({{"state", false}}))
            << c.path << " " << c.reply;
        EXPECT_EQ(m_signals, c.signals_seen) << c.path << " " << c.reply;
        // The last case needs openMeetingMode to succeed again in order to reach its own failing
        // request.
        AppWorld::get().stand_in().overrideHttp(c.path, std::nullopt);
    }
    // The room kept what the entry gave it.
    EXPECT_TRUE(board->current_room()->permission_mode());
    EXPECT_EQ(board->self_user()->role(), 8u);
}

TEST_F(MeetingModeTest, LeavingClearsRolesAtOnceAndPassesOnlyTheRepliesState) {
    watch_signals();
    auto* board = mediaboardsvc::instance();
    // The first reply carries a result that must not be passed on; the second has no state, which
    // must come out as false.
    for (const auto& [reply, state] : {std::pair{R"({"state":true,"result":{"x":1}})", true},
                                       std::pair{R"({"result":1})", false}}) {
        AppWorld::get().stand_in().overrideHttp("/MeetingServer/meeting/quitMeetingMode",
                                                std::string(reply), 200);
        // The previous round's leaving cleared the role, so it is set again to give this round
        // something to clear.
        board->self_user()->set_role(8);
        m_signals.clear();
        std::vector<QJsonObject> replies;
        board->leave_meeting_mode([&replies](QJsonObject done) { replies.push_back(done); });
        // Before the server answers, the room is already out of the mode.
        EXPECT_EQ(board->self_user()->role(), 0u);
        EXPECT_EQ(m_signals, QStringList({"left"}));
        EXPECT_TRUE(replies.empty());
        // Waiting here also keeps the vector alive until the callback, which holds a reference to
        // it, has run.
        ASSERT_TRUE(VLTest::wait_until([&] { return !replies.empty(); })) << reply;
        EXPECT_EQ(replies.front(), QJsonObject({{"state", state}})) << reply;
    }
}

// Host commands that change the room, sent by the front-end over the host link.
class RoomCommandTest : public BoardEntryTest {
protected:
    // The host link has to be listening before the client connects, and the room has to be entered
    // before commands can apply to its topic.
    void SetUp() override {
        BoardEntryTest::SetUp();
        ASSERT_TRUE(VLTest::host_link_listening());
        m_client = std::make_unique<VLTest::HostLinkClient>(AppWorld::get().host_link_port());
        ASSERT_TRUE(m_client->connected());
        ASSERT_TRUE(enter());
    }
    void TearDown() override {
        m_client->disconnect();
        BoardEntryTest::TearDown();
    }
    void send(const QString& method, const QJsonObject& params) {
        m_client->send({{"method", method}, {"params", params}});
    }
    // The frames sent before were handled once this one was: the host link keeps order.
    void settle() {
        // Sends a marker request and waits for its signal. Since frames are handled in order, a
        // command that should have had no effect has had its chance by then, so checks that
        // nothing happened mean something. The marker adds one presenter request of its own to
        // other spies on that signal.
        QSignalSpy done(meetingsvc::instance(), &meetingsvc::on_req_for_presenter);
        send("handle_req_for_presenter",
             {{"actionValue", -1}, {"counterIds", QJsonArray{"settled"}}});
        ASSERT_TRUE(
            VLTest::wait_until([&] { return !done.isEmpty() && done.last().at(1) == "settled"; }));
    }

    std::unique_ptr<VLTest::HostLinkClient> m_client;
};

TEST_F(RoomCommandTest, RolesAndPermissionApplyOnlyToTheCurrentTopicAndKnownUsers) {
    QSignalSpy roles(meetingsvc::instance(), &meetingsvc::on_user_role_changed);
    QSignalSpy permission(meetingsvc::instance(), &meetingsvc::on_permission_mode);
    // Must be ignored: the topic is not the current one. Of the two ids in the next command, just
    // u1 is known, so one role signal in all is expected and "nobody" is not added to the users.
    send("set_user_role",
         {{"topicId", "other"}, {"actionValue", 4}, {"counterIds", QJsonArray{"u1"}}});
    send("set_user_role",
         {{"topicId", "T"}, {"actionValue", 4}, {"counterIds", QJsonArray{"u1", "nobody"}}});
    send("set_meeting_permission_mode", {{"topicId", "T"}, {"actionValue", 0}});
    settle();
    ASSERT_EQ(roles.count(), 1);
    EXPECT_EQ(roles.at(0), QVariantList({"u1", 4}));
    EXPECT_EQ(mediaboardsvc::instance()->users().size(), 1);
    ASSERT_EQ(permission.count(), 1);
    EXPECT_FALSE(mediaboardsvc::instance()->current_room()->permission_mode());
}

TEST_F(RoomCommandTest, KickOutsAndNewParticipantsFollowTheRoom) {
    QSignalSpy kicked(meetingsvc::instance(), &meetingsvc::on_kickedout);
    QSignalSpy joined(meetingsvc::instance(), &meetingsvc::on_new_participant);
    QSignalSpy requests(meetingsvc::instance(), &meetingsvc::on_req_for_presenter);
    // The id "x" is not in the room, so the kick-out is reported once, for u1.
    send("handle_kickedout", {{"counterIds", QJsonArray{"u1", "x"}}});
    send("handle_new_participant", {{"accountId", "u1"}, {"nickName", "again"}});
    send("handle_req_for_presenter", {{"actionValue", 5}, {"counterIds", QJsonArray{"a", "b"}}});
    settle();
    ASSERT_EQ(kicked.count(), 1);
    EXPECT_EQ(kicked.at(0).at(0), "u1");
    ASSERT_EQ(joined.count(), 1);
    // The entry gave the room one user; the list is expected to hold two after these commands,
    // although the account kicked out and the one arriving are both u1.
    EXPECT_EQ(mediaboardsvc::instance()->users().size(), 2);
    // One signal per id, in the order of the array. The total is not checked, as the marker from
    // settle() follows as a third.
    EXPECT_EQ(requests.at(0), QVariantList({5, "a"}));
    EXPECT_EQ(requests.at(1), QVariantList({5, "b"}));
}

}  // namespace
