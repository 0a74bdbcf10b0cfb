#include "app/board_fixture.h"
#include "app/fake_speaker.h"
#include "app/host_link_fixture.h"
#include "app/sound_server.h"

#include "core/hub/participant_registry.h"
#include "menu/BrushMenu.h"
#include "model/contacts_item_model.h"
#include "model/room.h"
#include "platform/speaker.h"
#include "platform/speaker_switch.h"
#include "service/chatsvc.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"
#include "support/pdf_writer.h"
#include "util/checksums.h"
#include "util/clock.h"
#include "util/readable_text.h"
#include "view/SharingView.h"
#include "view/chat_item_delegate.h"
#include "view/chatpanel.h"
#include "view/invitation_view.h"
#include "view/invitation_view_search.h"
#include "view/notification_listview.h"
#include "view/notification_panel.h"
#include "view/user_profile_view.h"
#include "widget/commandbar.h"
#include "widget/glcanvaswrapper.h"
#include "widget/mediaboardwidget.h"
#include "widget/meetheadinfo.h"
#include "widget/meetleftboard.h"
#include "widget/meetnavigationbar.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"
#include "widget/native_layer.h"
#include "widget/nativelayer_window.h"
#include "widget/participantbar.h"
#include "widget/rootwidget.h"
#include "widget/show_user_profile.h"
#include "widget/vlmeettipswnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QOpenGLWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <memory>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::service::whiteboardsvc;
using mardusk::velorin::view::invitation_view;
using mardusk::velorin::view::notification_listview;
using mardusk::velorin::view::notification_panel;
using mardusk::velorin::view::user_profile_view;
using mardusk::velorin::widget::mediaboardwidget;
using mardusk::velorin::widget::MeetWindow;
using mardusk::velorin::widget::native_layer;
using mardusk::velorin::widget::nativelayer_window;
using mardusk::velorin::widget::rootwidget;
using mardusk::velorin::widget::VLMeetTipsWnd;
using VLTest::AppWorld;
using VLTest::event_frame;
using VLTest::requests_to;
using VLTest::StandIn;

namespace {

TEST(ElapsedText, CountsTheTimeBetweenInstantsWhateverTheZoneOrTheDay) {
    // 2023-11-14 10:00:00 in UTC+8.
    const qint64 open = 1699927200000;
    const struct {
        qint64 from, to;
        const char* expected;
    } cases[] = {
        {open, open + 65000, "00:01:05"},
        // 23:59:00 to 00:01:05 the next day.
        {open + 50340000, open + 50340000 + 125000, "00:02:05"},
        {open, open + 25 * 3600000LL + 999, "25:00:00"},
        // A clock behind the server's.
        {open, open - 5000, "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mardusk::velorin::util::elapsed_text(c.from, c.to), c.expected) << c.expected;
}

// Answers every message box shown while it lives with one button, keeping their texts.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(button)) return;
            texts << box->text();
            box->button(button)->click();
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

class BoardWindowTest : public VLTest::BoardTest {
protected:
    static QJsonObject board_with(const QString& key, const QJsonValue& value) {
        QJsonObject params = board_params();
        params[key] = value;
        return params;
    }
    void TearDown() override {
        rootwidget::instance()->close_window(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BoardTest::TearDown();
    }
};

// "openTime" comes from the host link and the meeting-mode reply; -1 and 1e300 were undefined
// casts, and a board without an opening showed the hours since 1970.
TEST_F(BoardWindowTest, AnOpeningTimeThatIsNoInstantShowsNoElapsedTime) {
    const qint64 now = 1700000065000;
    const struct {
        QJsonValue openTime;
        qint64 stored;
        const char* shown;
    } cases[] = {
        {1700000000000.0, 1700000000000, "00:01:05"},
        {-1, 0, "00:00:00"},
        {1e300, 0, "00:00:00"},
        {-1e300, 0, "00:00:00"},
        {0, 0, "00:00:00"},
        {"1700000000000", 0, "00:00:00"},
        {QJsonValue(), 0, "00:00:00"},
    };
    for (const auto& c : cases) {
        mediaboardsvc::instance()->init_meeting_mode({{"openTime", c.openTime}});
        const qint64 opened = mediaboardsvc::instance()->current_room()->open_time();
        EXPECT_EQ(opened, c.stored) << c.shown;
        EXPECT_EQ(mardusk::velorin::util::elapsed_text(opened, now), c.shown);
    }
}

TEST_F(BoardWindowTest, TheTitleNamesTheMeetingAndTheTimeSinceItOpened) {
    const qint64 opened = 1700000000000;
    nativelayer_window window(whiteboardsvc::instance(), [=] { return opened + 65000; });
    EXPECT_EQ(window.windowTitle(), "维洛");
    ASSERT_TRUE(enter(board_with("subject", "周会")));
    EXPECT_EQ(window.windowTitle(), "维洛 - 周会 [00:01:05]");
    mediaboardsvc::instance()->set_subject("新");
    EXPECT_TRUE(VLTest::wait_until([&] { return window.windowTitle() == "新 [00:01:05]"; }, 3000))
        << window.windowTitle().toStdString();
    window.set_notify(false);
}

// A sound server that accepts and never answers holds no leave: the loudspeaker muted in the
// board is given back once the server answers.
TEST_F(BoardWindowTest, LeavingNeverWaitsForTheSoundServer) {
    VLTest::FakeSpeaker speaker;
    mardusk::velorin::util::speaker_switch speakerSwitch{speaker};
    speaker.muted = true;
    speaker.hold(true);
    VLTest::SpeakerReleaser releaser(speaker);
    auto* window = new nativelayer_window(whiteboardsvc::instance(),
                                          mardusk::velorin::util::system_ms, speakerSwitch);
    window->set_notify(false);
    window->close();
    EXPECT_FALSE(releaser.finish()) << "the GUI thread waited for the sound server";
    EXPECT_TRUE(VLTest::wait_until([&] { return speaker.given_back == 1; }));
    EXPECT_FALSE(speaker.muted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BoardWindowTest, OpeningTwiceOpensOneWindowOfTheBoardsSize) {
    auto* root = rootwidget::instance();
    root->open_window();
    QWidget* first = root->window();
    root->open_window();
    ASSERT_EQ(root->window(), first);
    EXPECT_EQ(first->minimumSize(), QSize(300, 300));
    // The board's size, or under a high scale factor no more than the screen has room for.
    const QSize available = first->screen()->availableGeometry().size();
    EXPECT_EQ(first->size(), QSize(990, 660).boundedTo(available));
    // Shown a few turns of the event loop later, hidden until then.
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(VLTest::wait_until([&] { return first->isVisible(); }));
    EXPECT_EQ(root->window(), first);
    int boardWindows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        boardWindows += qobject_cast<nativelayer_window*>(widget) != nullptr;
    EXPECT_EQ(boardWindows, 1);
}

// Counts the starts of the conference's set-up while it lives.
class ConferenceJoins : public QObject {
public:
    ConferenceJoins() {
        connect(mediaboardsvc::instance(), &mediaboardsvc::on_joining_conference, this,
                [this] { ++count; });
    }
    int count = 0;
};

// The conference's set-up holds the GUI thread for a while: a board entered shows its first frame
// on the screen first. A board whose window is never shown still joins.
TEST_F(BoardWindowTest, TheBoardsFirstFrameReachesTheScreenBeforeTheConferenceIsSetUp) {
    ConferenceJoins joins;
    native_layer::instance()->enter_mediaboard(board_params());
    QWidget* window = rootwidget::instance()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(joins.count, 0);
    int joinsAtFirstFrame = -1;
    QOpenGLWidget* canvas = window->findChild<mediaboardwidget*>()->canvas_wrapper()->canvas();
    QObject::connect(canvas, &QOpenGLWidget::frameSwapped, &joins, [&] {
        if (joinsAtFirstFrame < 0) joinsAtFirstFrame = joins.count;
    });
    ASSERT_TRUE(VLTest::wait_until([&] { return joins.count == 1; }, 30000));
    EXPECT_EQ(joinsAtFirstFrame, 0);

    rootwidget::instance()->close_window(true);
    joins.count = 0;
    ASSERT_TRUE(enter());
    EXPECT_EQ(joins.count, 0);
    EXPECT_TRUE(VLTest::wait_until([&] { return joins.count == 1; }, 30000));
}

// The front-end's leave or the title bar before the board's first frame: the conference waiting
// for that frame is never joined, and the board entered again joins once.
TEST_F(BoardWindowTest, ABoardLeftBeforeItsFirstFrameNeverJoinsItsConference) {
    ConferenceJoins joins;
    const std::function<void()> leaves[] = {
        [] { native_layer::instance()->leave_mediaboard(); },
        [] { rootwidget::instance()->window()->close(); },
    };
    for (const auto& leave : leaves) {
        native_layer::instance()->enter_mediaboard(board_params());
        ASSERT_NE(rootwidget::instance()->window(), nullptr);
        leave();
        EXPECT_EQ(rootwidget::instance()->window(), nullptr);
    }
    // Twice the longest wait for a first frame, with the event loop turning.
    const auto longestWait = std::chrono::milliseconds(mediaboardsvc::kLongestWaitForFirstFrame);
    VLTest::wait_until([] { return false; }, static_cast<int>(2 * longestWait.count()));
    EXPECT_EQ(joins.count, 0);

    native_layer::instance()->enter_mediaboard(board_params());
    EXPECT_TRUE(VLTest::wait_until([&] { return joins.count == 1; }, 30000));
    VLTest::wait_until([] { return false; }, static_cast<int>(longestWait.count()));
    EXPECT_EQ(joins.count, 1);
}

// The front-end drives the board window over the host link.
class BoardWindowHostTest : public BoardWindowTest {
protected:
    void SetUp() override {
        BoardWindowTest::SetUp();
        ASSERT_TRUE(VLTest::host_link_listening());
        m_client = std::make_unique<VLTest::HostLinkClient>(AppWorld::get().host_link_port());
        ASSERT_TRUE(m_client->connected());
    }
    void TearDown() override {
        AppWorld::get().stand_in().overrideHttp("/Velorin/meeting/join", std::nullopt);
        BoardWindowTest::TearDown();
        m_client->disconnect();
    }
    void send(const QString& method, const QJsonObject& params = {}) {
        m_client->send({{"method", method}, {"params", params}});
    }
    void enter_with_window(const QJsonObject& params = board_params()) {
        send("enter_mediaboard", params);
        ASSERT_EQ(m_client->next_frame(), event_frame("on_enter_mediaboard_succeeded", "T"));
        ASSERT_NE(rootwidget::instance()->window(), nullptr);
        // The front-end hears of the entry once the board is on the screen.
        ASSERT_TRUE(rootwidget::instance()->window()->isVisible());
    }
    static QWidget* window() { return rootwidget::instance()->window(); }
    // Enters the board with its first page served (then no more pages): the board window's
    // canvas, once it draws.
    QOpenGLWidget* enter_on_first_page() {
        StandIn& standIn = AppWorld::get().stand_in();
        standIn.command({{"cmd", "page"}, {"topicId", "T"}});
        enter_with_window();
        standIn.command({{"cmd", "page"}, {"topicId", "T"}, {"serve", false}});
        QOpenGLWidget* canvas =
            window()->findChild<mediaboardwidget*>()->canvas_wrapper()->canvas();
        EXPECT_TRUE(VLTest::wait_until([&] { return canvas->isValid(); }));
        return canvas;
    }
    // Drags the local file onto the canvas's centre and drops it there: whether it was taken.
    static bool drop_on(QWidget* canvas, const std::string& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        const QPoint centre = canvas->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        return drop.isAccepted();
    }

    std::unique_ptr<VLTest::HostLinkClient> m_client;
};

TEST_F(BoardWindowHostTest, TheTitleBarCloseLeavesTheBoardAndTellsTheFrontEnd) {
    enter_with_window();
    // A second entry only raises the open window.
    QWidget* first = window();
    send("enter_mediaboard", board_params());
    EXPECT_TRUE(m_client->silent_for(300));
    EXPECT_EQ(window(), first);

    std::atomic<int> heard{0};
    VLCore::ParticipantRegistry::instance().setListener(
        [&heard](std::string, VLCore::ParticipantEvent, std::string) { ++heard; });
    window()->close();
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(requests_to("/Velorin/meeting/leave").back().request_line.contains("topicId=T"));
    EXPECT_TRUE(requests_to("/Velorin/chat/leaveChatRoom").back().body.contains("chatRoomId=12"));
    VLCore::ParticipantRegistry::instance().updateParticipantState(
        "someone", VLCore::ParticipantEvent::Online, "");
    EXPECT_EQ(heard, 0);
}

TEST_F(BoardWindowHostTest, ARefusedJoinClosesTheWindowSilently) {
    AppWorld::get().stand_in().overrideHttp("/Velorin/meeting/join", R"({"state":false})");
    const size_t leaves = requests_to("/Velorin/meeting/leave").size();
    send("enter_mediaboard", board_params());
    EXPECT_EQ(m_client->next_frame(), event_frame("on_enter_mediaboard_failed", "T"));
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(requests_to("/Velorin/meeting/leave").size(), leaves);
}

// A board left before its window shows: the front-end hears that this board was left, and the
// board is left without ever being joined.
TEST_F(BoardWindowHostTest, ABoardLeftBeforeItsWindowShowsIsNeverJoined) {
    const size_t joins = requests_to("/Velorin/meeting/join").size();
    const size_t leaves = requests_to("/Velorin/meeting/leave").size();
    native_layer::instance()->enter_mediaboard(board_params());
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->isVisible());
    native_layer::instance()->leave_mediaboard();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return requests_to("/Velorin/meeting/leave").size() > leaves; }, 20000));
    EXPECT_TRUE(m_client->silent_for(300));
    EXPECT_EQ(requests_to("/Velorin/meeting/join").size(), joins);
}

// The front-end's "leave" logs out: a board entered after it would have no session to show or
// send anything.
TEST_F(BoardWindowHostTest, AnEntryAfterTheLogoutFailsWithoutAWindow) {
    enter_with_window();
    send("logout");
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    const size_t joins = requests_to("/Velorin/meeting/join").size();
    send("enter_mediaboard", board_params());
    EXPECT_EQ(m_client->next_frame(), event_frame("on_enter_mediaboard_failed", "T"));
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(requests_to("/Velorin/meeting/join").size(), joins);
}

TEST_F(BoardWindowHostTest, InvitationsSwitchBoardsOrLeaveAsAnswered) {
    {
        // Accepted with no window: nothing to switch.
        MessageBoxAnswer yes(QMessageBox::Yes);
        send("invite", {{"actionValue", "来吗"}, {"topicId", "T2"}});
        EXPECT_TRUE(m_client->silent_for(500));
        EXPECT_EQ(yes.texts, QStringList{"来吗"});
    }
    enter_with_window();
    {
        MessageBoxAnswer no(QMessageBox::No);
        send("invite", {{"actionValue", "来吗"}, {"topicId", "T2"}});
        EXPECT_TRUE(m_client->silent_for(500));
        EXPECT_NE(window(), nullptr);
        EXPECT_EQ(no.texts.size(), 1);
    }
    {
        MessageBoxAnswer yes(QMessageBox::Yes);
        send("invite", {{"actionValue", "来吗"}, {"topicId", "T2"}});
        EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
        EXPECT_EQ(
            m_client->next_frame(),
            event_frame("on_switch_mediaboard", QJsonObject{{"hostId", ""}, {"superId", "T2"}}));
        EXPECT_EQ(window(), nullptr);
    }
    enter_with_window();
    {
        MessageBoxAnswer no(QMessageBox::No);
        send("invite", {{"actionValue", "来吗"}, {"topicId", "T"}});
        EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
        EXPECT_EQ(window(), nullptr);
    }
}

TEST_F(BoardWindowHostTest, TheEndOfTheCurrentMeetingIsToldThenLeft) {
    enter_with_window();
    MessageBoxAnswer ok(QMessageBox::Ok);
    send("handle_room_destroyed", {{"topicId", "other"}});
    EXPECT_TRUE(m_client->silent_for(300));
    EXPECT_TRUE(ok.texts.isEmpty());
    send("handle_room_destroyed", {{"topicId", "T"}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    EXPECT_EQ(ok.texts, QStringList{"当前会议已解散"});
    EXPECT_EQ(window(), nullptr);
}

// The front-end reports a room's end before any board was entered: there is no meeting on the
// screen to tell about, whatever topic the report names: none, the board's to come, or the one
// the board service last knew.
TEST_F(BoardWindowHostTest, TheEndOfAMeetingBeforeAnyBoardIsNotTold) {
    MessageBoxAnswer ok(QMessageBox::Ok);
    for (const QJsonObject& params :
         {QJsonObject{}, QJsonObject{{"topicId", ""}}, QJsonObject{{"topicId", "T"}},
          QJsonObject{{"topicId", mediaboardsvc::instance()->topic_id()}}})
        send("handle_room_destroyed", params);
    EXPECT_TRUE(m_client->silent_for(500));
    EXPECT_TRUE(ok.texts.isEmpty()) << ok.texts.join(' ').toStdString();
}

// Invitations a few milliseconds apart once nested a question loop each (15,000 overflowed the
// stack): each frame is handled on its own, one question stays open, the newest.
TEST_F(BoardWindowHostTest, AFloodOfInvitationsAsksOneQuestionAtATime) {
    enter_with_window();
    QSignalSpy invited(meetingsvc::instance(), &meetingsvc::on_invited);
    constexpr int kInvitations = 1000;
    for (int i = 0; i < kInvitations; ++i)
        send("invite", {{"actionValue", QString("邀请 %1").arg(i)}, {"topicId", "T2"}});
    // Frames are handled in order: the answer to a later one means every invitation went first.
    send("load_session_data");
    ASSERT_EQ(m_client->next_event().value("event"), "on_session_data_loaded");
    QList<QMessageBox*> open;
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(shown); box && box->isVisible()) open << box;
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->text(), QString("邀请 %1").arg(kInvitations - 1));

    MessageBoxAnswer yes(QMessageBox::Yes);
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    EXPECT_EQ(m_client->next_frame(),
              event_frame("on_switch_mediaboard", QJsonObject{{"hostId", ""}, {"superId", "T2"}}));
    EXPECT_EQ(invited.count(), 1);
    EXPECT_EQ(yes.texts.size(), 1);
}

// Floods and giant texts from the front-end end in what a person can take in: one row per
// asking account in a panel of bounded size, an invitation cut to a readable length (the log
// keeps its size), and the host link answers the next frame promptly after each.
TEST_F(BoardWindowHostTest, FloodsAndGiantTextsShowWhatAPersonCanRead) {
    const QString giant(1000000, QChar(0x6765));
    // The subject and the author's name arrive with the board.
    QJsonObject board = board_with("subject", giant);
    board["authorId"] = "u9";
    board["userList"] = QJsonArray{QJsonObject{{"accountId", "u1"}},
                                   QJsonObject{{"accountId", "u9"}, {"nickName", giant}}};
    enter_with_window(board);
    auto* meeting = window()->findChild<MeetWindow*>();
    ASSERT_NE(meeting, nullptr);
    auto* panel = meeting->requests_panel();
    ASSERT_NE(panel, nullptr);
    auto* requests = panel->findChild<notification_listview*>()->model();
    // The request a row's answer goes to.
    const auto request_of = [requests](int row) {
        return requests->index(row, 0).data(Qt::UserRole + 1).toInt();
    };
    const auto open_box_text = [] {
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(shown); box && box->isVisible())
                return box->text();
        return QString();
    };
    constexpr int kRequests = 16000;
    constexpr int kCounterIds = 100000;
    const auto readable = [&giant](const QString& shown) {
        return !shown.isEmpty() && shown.size() <= mardusk::velorin::util::kMaxReadableChars &&
               giant.startsWith(shown.chopped(1)) && shown.endsWith(QChar(0x2026));
    };
    const auto logged = [](const QString& what) {
        return VLTest::wait_until(
            [&] { return VLTest::log_text().contains(what + " of 1000000 characters"); });
    };
    QListView* chat = meeting->chat_panel()->findChild<QListView*>();
    ASSERT_NE(chat, nullptr);
    mardusk::velorin::model::contacts_item_model selected;
    std::unique_ptr<mardusk::velorin::view::invitation_view_search> search;
    std::unique_ptr<mardusk::velorin::view::SharingView> sharing;
    const struct {
        const char* name;
        std::function<void()> send;
        std::function<void()> check;
    } cases[] = {
        {"16,000 requests to speak from four accounts",
         [&] {
             for (int i = 0; i < kRequests; ++i)
                 send("handle_req_for_presenter",
                      {{"actionValue", i},
                       {"counterIds", QJsonArray{QString("u%1").arg(1 + i % 4)}}});
         },
         [&] {
             ASSERT_EQ(requests->rowCount(), 4);
             for (int row = 0; row < 4; ++row)
                 EXPECT_EQ(request_of(row), kRequests - 4 + row) << "the newest request answers";
         }},
        {"one frame of requests with 100,000 counter ids",
         [&] {
             QJsonArray ids;
             for (int i = 0; i < kCounterIds; ++i) ids.append(QString("asker %1").arg(i));
             send("handle_req_for_presenter", {{"actionValue", 9}, {"counterIds", ids}});
         },
         [&] { EXPECT_EQ(requests->rowCount(), notification_panel::kMaxRequests); }},
        {"an invitation of 1,000,000 characters",
         [&] {
             send("invite", {{"actionValue", giant}, {"topicId", "T2"}});
         },
         [&] {
             const QString shown = open_box_text();
             EXPECT_TRUE(giant.startsWith(shown.chopped(1)));
             EXPECT_LE(shown.size(), mardusk::velorin::util::kMaxReadableChars);
             EXPECT_TRUE(logged("invitation text"));
         }},
        {"a subject of 1,000,000 characters, shown with a clock that ticks every second",
         [&] {
             // The title is set again on every tick: the link is asked once two ticks went by.
             const QString first = window()->windowTitle();
             ASSERT_TRUE(VLTest::wait_until([&] { return window()->windowTitle() != first; }));
             const QString second = window()->windowTitle();
             ASSERT_TRUE(VLTest::wait_until([&] { return window()->windowTitle() != second; }));
         },
         [&] {
             const QString title = window()->windowTitle();
             EXPECT_TRUE(readable(title.mid(5).section(" [", 0, 0)))
                 << title.left(20).toStdString();
             EXPECT_TRUE(logged("meeting subject"));
         }},
        {"a chat message of 1,000,000 characters from a sender of a 1,000,000-character name",
         [&] {
             const QByteArray message = QJsonDocument(QJsonObject{{"messageId", "m"},
                                                                  {"message", giant},
                                                                  {"superType", 1},
                                                                  {"accountId", "u9"},
                                                                  {"nickName", giant}})
                                            .toJson();
             mardusk::velorin::service::chatsvc::on_engine_chat_message(message.constData());
             meeting->chat_panel()->show_panel(true);
         },
         [&] {
             ASSERT_TRUE(VLTest::wait_until([&] { return chat->model()->rowCount() > 0; }));
             const QModelIndex row = chat->model()->index(chat->model()->rowCount() - 1, 0);
             EXPECT_TRUE(readable(row.data(Qt::DisplayRole).toString()));
             EXPECT_TRUE(readable(row.data(mardusk::velorin::view::chat_nickname_role).toString()));
             EXPECT_TRUE(logged("chat message"));
         }},
        {"a found user and the board's author with names of 1,000,000 characters, the sharing view",
         [&] {
             search = std::make_unique<mardusk::velorin::view::invitation_view_search>(&selected);
             search->on_user_found({{"accountId", "u9"}, {"nickName", giant}});
             search->add_found_user();
             search->show();
             sharing = std::make_unique<mardusk::velorin::view::SharingView>(QPixmap(), nullptr);
             sharing->show();
         },
         [&] {
             for (QWidget* view :
                  {static_cast<QWidget*>(search.get()), static_cast<QWidget*>(sharing.get())}) {
                 int names = 0;
                 // A label holds at most a readable text and its own few words around it.
                 for (QLabel* label : view->findChildren<QLabel*>()) {
                     EXPECT_LE(label->text().size(),
                               mardusk::velorin::util::kMaxReadableChars + 100);
                     names += readable(label->text());
                 }
                 EXPECT_EQ(names, 1);
             }
             ASSERT_EQ(selected.rowCount(), 1);
             EXPECT_TRUE(readable(selected.item(0)->text()));
             EXPECT_TRUE(logged("found user's name"));
             EXPECT_TRUE(logged("author's name"));
         }},
    };
    for (const auto& c : cases) {
        QElapsedTimer clock;
        clock.start();
        c.send();
        send("load_session_data");
        EXPECT_EQ(m_client->next_event(60000).value("event"), "on_session_data_loaded") << c.name;
        std::cout << "[ figures  ] " << c.name << ": answered after " << clock.elapsed() << " ms\n";
        c.check();
    }
    MessageBoxAnswer no(QMessageBox::No);
    EXPECT_TRUE(VLTest::wait_until([&] { return !no.texts.isEmpty(); }));
}

// The notice of an ended meeting that is closed after the board changed leaves nothing: log out,
// log in, enter T2, close the old notice, and T2 stays.
TEST_F(BoardWindowHostTest, AnEndedMeetingsNoticeClosedLaterLeavesOnlyThatMeeting) {
    enter_with_window();
    send("handle_room_destroyed", {{"topicId", "T"}});
    ASSERT_TRUE(VLTest::wait_until([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->text() == "当前会议已解散";
    }));
    send("logout");
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    send("login", {{"accountId", "u1"}, {"sessionId", "S"}});
    ASSERT_EQ(m_client->next_event(40000).value("event"), "on_login_succeeded");
    QJsonObject other = board_params();
    other["topicId"] = "T2";
    send("enter_mediaboard", other);
    ASSERT_EQ(m_client->next_frame(), event_frame("on_enter_mediaboard_succeeded", "T2"));

    MessageBoxAnswer ok(QMessageBox::Ok);
    ASSERT_TRUE(VLTest::wait_until([&] { return ok.texts.size() == 1; }));
    EXPECT_TRUE(m_client->silent_for(500));
    EXPECT_NE(window(), nullptr);
}

TEST_F(BoardWindowHostTest, AKickOutOfTheLocalAccountIsToldThenLeft) {
    enter_with_window(board_with("userList", QJsonArray{QJsonObject{{"accountId", "u1"}},
                                                        QJsonObject{{"accountId", "u2"}}}));
    MessageBoxAnswer ok(QMessageBox::Ok);
    send("handle_kickedout", {{"counterIds", QJsonArray{"u2"}}});
    EXPECT_TRUE(m_client->silent_for(300));
    EXPECT_NE(window(), nullptr);
    EXPECT_TRUE(ok.texts.isEmpty());
    send("handle_kickedout", {{"counterIds", QJsonArray{"u1"}}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    EXPECT_EQ(ok.texts, QStringList{"您已经被强制下线！"});
    EXPECT_EQ(window(), nullptr);
}

TEST_F(BoardWindowHostTest, LogoutLeavesTheBoardBeforeTheSessionEnds) {
    enter_with_window();
    AppWorld::get().stand_in().command({{"cmd", "clear"}});
    send("logout");
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    StandIn& standIn = AppWorld::get().stand_in();
    ASSERT_TRUE(standIn.waitFor([](const nlohmann::json& records) {
        for (const auto& record : records)
            if (record.value("kind", "") == "close" || record.value("kind", "") == "end")
                return true;
        return false;
    }));
    // The board was left over REST before the session's socket closed.
    bool left = false;
    for (const auto& record : standIn.records()) {
        const std::string kind = record.value("kind", "");
        if (kind == "request" && record.dump().find("/Velorin/meeting/leave") != std::string::npos)
            left = true;
        if (kind == "close" || kind == "end") break;
    }
    EXPECT_TRUE(left);
    EXPECT_EQ(window(), nullptr);
}

// The loudspeaker muted in a board is audible again once the board is left, whether the title bar
// closes the window or the front-end logs out; a speaker muted by someone else stays so.
TEST_F(BoardWindowHostTest, LeavingTheBoardGivesTheSpeakerBack) {
    namespace util = mardusk::velorin::util;
    VLTest::SoundServer server;
    ASSERT_TRUE(server.started());
    // The speaker is given back off the GUI thread: the state is read once it was.
    const auto leave = [&](const std::function<void()>& how) {
        QSignalSpy read(&util::platform_speaker_switch(), &util::speaker_switch::state_read);
        how();
        EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
        EXPECT_EQ(window(), nullptr);
        EXPECT_TRUE(VLTest::wait_until([&] { return read.count() > 0; }));
    };
    enter_with_window();
    ASSERT_EQ(util::set_speaker_muted(true), 0);
    ASSERT_TRUE(VLTest::SoundServer::muted());
    leave([] { window()->close(); });
    EXPECT_TRUE(VLTest::wait_until([] { return !VLTest::SoundServer::muted(); }));

    enter_with_window();
    VLTest::SoundServer::pactl({"set-sink-mute", VLTest::SoundServer::kSink, "1"});
    leave([] { window()->close(); });
    EXPECT_TRUE(VLTest::SoundServer::muted());

    enter_with_window();
    ASSERT_EQ(util::set_speaker_muted(false), 0);
    ASSERT_EQ(util::set_speaker_muted(true), 0);
    leave([this] { send("logout"); });
    EXPECT_TRUE(VLTest::wait_until([] { return !VLTest::SoundServer::muted(); }));
}

TEST_F(BoardWindowHostTest, ANewBoardStartsWithTheInvitationOverItsWindow) {
    QPointer<invitation_view> shown;
    QWidget* parent = nullptr;
    QSize size;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<invitation_view*>(QApplication::activeModalWidget());
        if (!dialog || shown) return;
        shown = dialog;
        parent = dialog->parentWidget();
        size = dialog->size();
        dialog->close();
    });
    poll.start(20);
    enter_with_window(board_with("isNew", true));
    ASSERT_TRUE(VLTest::wait_until([&] { return parent != nullptr; }));
    EXPECT_EQ(parent, window());
    EXPECT_EQ(size, window()->size());
    // Gone once closed: its opener held it for the one run.
    EXPECT_TRUE(VLTest::wait_until([&] { return !shown; }));
}

TEST_F(BoardWindowHostTest, ATileClickLaysTheProfileCardOverTheBoardWindow) {
    enter_with_window(
        board_with("userList", QJsonArray{QJsonObject{{"accountId", "u1"}},
                                          QJsonObject{{"accountId", "u2"}, {"nickName", "Bob"}}}));
    auto* board = static_cast<QMainWindow*>(window());
    EXPECT_EQ(mardusk::velorin::widget::show_user_profile(board, "stranger"), nullptr);
    EXPECT_EQ(board->findChild<user_profile_view*>(), nullptr);

    auto* participants = board->findChild<MeetWindow*>()->left_board()->participant_bar();
    participants->add_user(mediaboardsvc::instance()->current_room()->find_user("u2"));
    auto* label =
        participants->find_tile("u2")->findChild<mardusk::velorin::widget::VLMeetSelfLabel*>();
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
    auto* card = board->findChild<user_profile_view*>();
    ASSERT_NE(card, nullptr);
    auto* grid = static_cast<QGridLayout*>(board->centralWidget()->layout());
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(card), &row, &column, &rows, &columns);
    EXPECT_EQ(QPoint(row, column), QPoint(0, 0));
    EXPECT_TRUE(
        VLTest::wait_until([&] { return card->geometry() == board->centralWidget()->rect(); }));
}

TEST_F(BoardWindowHostTest, ActivateRestoresAMinimisedWindow) {
    enter_with_window();
    window()->showMinimized();
    ASSERT_TRUE(VLTest::wait_until([] { return window()->isMinimized(); }));
    send("activate");
    EXPECT_TRUE(VLTest::wait_until([] { return !window()->isMinimized(); }));
}

// The board window as a person sees it: the canvas at the board's aspect ratio filled by the
// page, and the reconnect banner while the service holds back the new login.
TEST_F(BoardWindowHostTest, ScreenshotShowsTheBoardAndTheReconnectBanner) {
    StandIn& standIn = AppWorld::get().stand_in();
    // The board server hands the topic's page to whoever enters.
    standIn.command({{"cmd", "page"}, {"topicId", "T"}});
    enter_with_window();
    standIn.command({{"cmd", "page"}, {"topicId", "T"}, {"serve", false}});
    QWidget* board = window();
    emit whiteboardsvc::instance()->size_changed(2048, 1280);
    auto* host = board->findChild<mediaboardwidget*>();
    ASSERT_NE(host, nullptr);
    QOpenGLWidget* canvas = host->canvas_wrapper()->canvas();
    // The meeting window's tool bar (44 high) and left column (60 wide) frame the board area.
    ASSERT_TRUE(VLTest::wait_until([&] {
        return host->canvas_wrapper()->geometry() == QRect(60, 44, 930, 616) &&
               canvas->geometry() == QRect(0, 18, 930, 581);
    }));
    EXPECT_TRUE(board->windowTitle().startsWith("维洛 - S ["))
        << board->windowTitle().toStdString();

    const QRgb page = qRgb(0x33, 0x66, 0x99);
    auto capture = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(board->winId()).toImage();
    };
    // The colour takes once the canvas shows the board's page.
    VLTest::wait_until([&] {
        whiteboardsvc::instance()->set_background_color("#ff336699");
        QTest::qWait(100);
        return capture().pixel(525, 352) == page;
    });
    const QImage shot = capture();
    shot.save(QCoreApplication::applicationDirPath() + "/board_window.png");
    ASSERT_EQ(shot.pixel(525, 352), page);
    // The canvas is 930 x 581 at (60, 62); the page, fitted by its height, is 929.6 pixels wide.
    for (const QPoint inside : {QPoint(60, 62), QPoint(988, 62), QPoint(60, 642), QPoint(988, 642)})
        EXPECT_EQ(shot.pixel(inside), page) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(525, 61), QPoint(525, 643), QPoint(59, 330), QPoint(0, 0)})
        EXPECT_NE(shot.pixel(outside), page) << outside.x() << "," << outside.y();

    standIn.holdHandshake(true);
    standIn.drop();
    QLabel* banner = host->reconnect_banner();
    ASSERT_TRUE(VLTest::wait_until([&] { return banner->isVisible(); }, 20000));
    EXPECT_EQ(banner->text(), "与服务器的连接已中断，重连中......");
    QTest::qWait(100);
    const QImage dropped = capture();
    dropped.save(QCoreApplication::applicationDirPath() + "/board_window_banner.png");
    const QRect at = banner->geometry();
    EXPECT_EQ(at.bottom(), 659);
    EXPECT_NEAR(at.center().x(), 495, 1);
    // White text on red, over the board.
    int red = 0, white = 0;
    for (int x = at.left(); x <= at.right(); ++x) {
        for (int y = at.top(); y <= at.bottom(); ++y) {
            const QRgb pixel = dropped.pixel(x, y);
            red += pixel == qRgb(255, 0, 0);
            white += pixel == qRgb(255, 255, 255);
        }
    }
    EXPECT_GT(red, at.width() * at.height() / 2);
    EXPECT_GT(white, 20);

    standIn.holdHandshake(false);
    EXPECT_TRUE(VLTest::wait_until([&] { return !banner->isVisible(); }, 30000));
}

// The board tools in the board window: the brush menu at the top centre of the board area until
// input on the canvas closes it, the page bar at the bottom right.
TEST_F(BoardWindowHostTest, TheBrushMenuOpensOverTheBoardUntilTheCanvasIsUsed) {
    using namespace mardusk::velorin::widget;
    QJsonObject params = board_params();
    QJsonObject info = params["meetingInfo"].toObject();
    info["onPermission"] = 0;
    params["meetingInfo"] = info;
    enter_with_window(params);
    auto* host = window()->findChild<mediaboardwidget*>();
    ASSERT_NE(host, nullptr);
    MeetWindow* meeting = host->meet_window();
    CommandWidget* pen = meeting->main_tool_bar()->middle_bar()->find_button(ButtonType::pen_menu);
    BrushMenu* menu = meeting->brush_menu();
    ASSERT_TRUE(VLTest::wait_until([&] {
        pen->click();
        return menu->isVisible();
    }));
    EXPECT_EQ(QRect(menu->mapTo(window(), QPoint()), menu->size()), QRect(295, 44, 400, 150));
    MeetNavigationBar* bar = meeting->navigation_bar();
    const QRect barAt(bar->mapTo(window(), QPoint()), bar->size());
    EXPECT_EQ(barAt.bottomRight(), QPoint(989, 659));
    EXPECT_LE(barAt.width(), MeetNavigationBar::kMaximumWidth);

    QOpenGLWidget* canvas = host->canvas_wrapper()->canvas();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_TRUE(menu->isHidden());
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
}

// The engine puts a dropped local file on the board and uploads it to the board's file server.
TEST_F(BoardWindowHostTest, ADroppedLocalFileIsUploadedToTheFileServer) {
    StandIn& standIn = AppWorld::get().stand_in();
    QOpenGLWidget* canvas = enter_on_first_page();

    const std::string file = m_workDir.file("A.PDF");
    VLTest::writePdf(file);
    const std::string md5 =
        mardusk::velorin::util::file_md5_hex(QString::fromStdString(file)).toStdString();
    EXPECT_TRUE(drop_on(canvas, file));

    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            for (const auto& request : standIn.fileRequests())
                if (request.value("path", "") == "/FileServer/file/upload" &&
                    request.dump().find(md5) != std::string::npos)
                    return true;
            return false;
        },
        20000))
        << standIn.fileRequests().dump();
    // The transfer ends by filing the upload in the board's file group.
    EXPECT_TRUE(VLTest::wait_until([&] {
        return standIn.fileRequests().back().value("path", "") == "/FileServer/group/addResource";
    }));
}

// A dropped file the board cannot show, or cannot read, is refused with the reason in a tip of
// the meeting window, and nothing goes up.
TEST_F(BoardWindowHostTest, ADroppedFileTheBoardCannotShowIsRefusedInATip) {
    StandIn& standIn = AppWorld::get().stand_in();
    QOpenGLWidget* canvas = enter_on_first_page();
    const std::string office = m_workDir.file("notes.docx");
    VLTest::writeFile(office, "PK");
    const struct {
        std::string file;
        const char* refusal;
    } cases[] = {
        {office, "无法插入：暂不支持Office文档，请另存为PDF后再插入"},
        {m_workDir.file("gone.png"), "无法插入：文件无法读取"},
    };
    const size_t requests = standIn.fileRequests().size();
    for (const auto& c : cases) {
        qDeleteAll(window()->findChildren<VLMeetTipsWnd*>());
        EXPECT_FALSE(drop_on(canvas, c.file)) << c.file;
        const auto tips = window()->findChildren<VLMeetTipsWnd*>();
        ASSERT_EQ(tips.size(), 1) << c.file;
        EXPECT_EQ(tips[0]->text(), QString::fromUtf8(c.refusal)) << c.file;
        EXPECT_TRUE(tips[0]->isVisible()) << c.file;
    }
    EXPECT_EQ(standIn.fileRequests().size(), requests) << standIn.fileRequests().dump();
}

}  // namespace
