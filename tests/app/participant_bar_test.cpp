#include "app/board_fixture.h"
#include "app/panel_fixture.h"

#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "support/run_cost.h"
#include "support/temp_dir.h"
#include "util/app_paths.h"
#include "widget/meetheadinfo.h"
#include "widget/meettopictm.h"
#include "widget/meetwindowhint.h"
#include "widget/participantbar.h"
#include "widget/vlmeetheadinfowidget.h"
#include "widget/vlmeettipswnd.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdlib>
#include <iostream>

using mardusk::velorin::model::user;
using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::widget::MeetHeadInfo;
using mardusk::velorin::widget::ParticipantBar;
using VLTest::AppWorld;
using VLTest::requests_to;

// Kept outside the namespaces because Q_INIT_RESOURCE declares a function that must be found in
// the global one.
static void init_tile_art() {
    Q_INIT_RESOURCE(meeting_window);
}

namespace {

// The roles used here are 1 for an attendee, 4 for the presenter and 8 for the host. Without an
// address the picture is left unset, which leads to the default head.
QSharedPointer<user> member(const QString& id, unsigned role, bool online,
                            const QString& headPic = {}) {
    auto made = QSharedPointer<user>::create();
    made->set_account_id(id);
    made->set_role(role);
    made->set_online(online);
    if (!headPic.isEmpty()) made->set_head_pic(headPic);
    return made;
}

// Several rounds, since handling one event may post the next, as showing a widget does with its
// layout.
void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

class ParticipantBarTest : public VLTest::BoardTest {
protected:
    static void SetUpTestSuite() { init_tile_art(); }
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(enter());
        // With the mode off an attendee's microphone counts as open, the state the tests start
        // from.
        mediaboardsvc::instance()->current_room()->set_permission_mode(false);
        bar.show();
    }

    ParticipantBar bar{nullptr};
};

TEST_F(ParticipantBarTest, StatusCodesReachTheirTileAndShowIt) {
    // The attendee m is offline, so the tile exists but stays hidden until a status arrives; the
    // host's id is picked up from the user with role 8.
    bar.add_users({member("m", 1, false), member("h", 8, true), member("p", 4, true)});
    settle();
    MeetHeadInfo* tile = bar.find_tile("m");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isHidden());
    EXPECT_EQ(bar.host_id(), "h");

    // The codes run in this order on one tile, each on the state the last one left. 1 brings m
    // online, 4 closes the microphone and 3 opens it, 5 starts speaking, 7 keeps it up and 6 ends
    // it. 2 takes m offline, yet the tile stays visible with the other badge.
    const struct {
        int code;
        bool online, mic, speaking;
        const char* badge;
    } steps[] = {
        {1, true, true, false, ":/assets/pton.png"},   {4, true, false, false, ":/assets/pton.png"},
        {3, true, true, false, ":/assets/pton.png"},   {5, true, true, true, ":/assets/pton.png"},
        {7, true, true, true, ":/assets/pton.png"},    {6, true, true, false, ":/assets/pton.png"},
        {2, false, true, false, ":/assets/ptoff.png"},
    };
    for (const auto& s : steps) {
        bar.update_head_status("m", s.code);
        settle();
        EXPECT_TRUE(tile->isVisible()) << s.code;
        EXPECT_EQ(tile->is_online(), s.online) << s.code;
        EXPECT_EQ(tile->record()["bOnline"].toBool(), s.online) << s.code;
        EXPECT_EQ(tile->mic_open(), s.mic) << s.code;
        EXPECT_EQ(tile->is_speaking(), s.speaking) << s.code;
        EXPECT_EQ(tile->badge(), s.badge) << s.code;
    }
    bar.update_head_status("h", 1);
    bar.update_head_status("p", 1);
    // No tile has this id, so the code has to be passed over.
    bar.update_head_status("nobody", 1);
    settle();
    // The same code 1 shows another badge for each role: host, presenter or attendee.
    EXPECT_EQ(bar.find_tile("h")->badge(), ":/assets/hoston.png");
    EXPECT_EQ(bar.find_tile("p")->badge(), ":/assets/pron.png");
}

// A tile per user once made 16,000 widgets for a crowded meeting: the column makes the tiles it
// shows and a few ahead, whatever the room's size and in time linear in it, more as it is
// scrolled, and a waiting participant's tile shows the status that came for it meanwhile, even
// when it was reported online again. The time is the GUI thread's CPU time, which the machine's
// load leaves alone.
TEST_F(ParticipantBarTest, AColumnOfThousandsMakesOnlyTheTilesItShows) {
    constexpr int kHeight = 400;
    // How many whole tiles with their spacing fit into the column's height.
    const int shown = kHeight / (MeetHeadInfo::kSide + ParticipantBar::kTileSpacing);
    double first_per_user = 0;
    // Each size doubles the one before, so the cost per user can be compared from one to the next.
    for (int users : {4000, 8000, 16000}) {
        QList<QSharedPointer<user>> crowd;
        for (int i = 0; i < users; ++i) crowd << member(QString("p%1").arg(i), 1, true);
        ParticipantBar column(nullptr);
        column.resize(80, kHeight);
        column.show();
        // Measures the adding together with the events it sets off, since tiles may be made in
        // those.
        const VLTest::RunCost cost = VLTest::costOf([&] {
            column.add_users(crowd);
            settle();
        });
        const auto tiles = [&] { return column.findChildren<MeetHeadInfo*>().size(); };
        const int first = tiles();
        const double per_user = double(cost.cpu.count()) / users;
        // The first size sets the measure. Should it come out as 0 ms, the next size takes its
        // place.
        if (first_per_user == 0) first_per_user = per_user;
        std::cout << "[ figures  ] " << users << " participants: column " << cost.time.count()
                  << " ms (" << cost.cpu.count() << " ms of CPU), " << first << " tiles, heap peak "
                  << cost.heap / 1024 << " KB\n";
        EXPECT_GT(first, shown) << users;
        // Beyond the whole tiles there may be one cut off at the edge, and then those made ahead.
        EXPECT_LE(first, shown + 1 + ParticipantBar::kTilesAhead) << users;
        // Nobody is lost or counted twice: a participant has a tile or is waiting.
        EXPECT_EQ(first + column.waiting(), users);
        // With 0.02 ms per user at first, the limit is 3 * 0.02 + 0.1 = 0.16 ms. The fixed part
        // keeps a tiny first figure from making the test fail on noise.
        EXPECT_LT(per_user, 3 * first_per_user + 0.1) << users;
        if (users < 16000) continue;

        // Tiles are made in the order of the list, so with tiles p0 to p<first - 1> this is the
        // first one waiting.
        const QString next = QString("p%1").arg(first);
        EXPECT_EQ(column.find_tile(next), nullptr);
        // Code 2 means offline, while the user was added as online; the tile made later can know
        // of it only if the status was kept.
        column.update_head_status(next, 2);
        // Reported online again while it waits: it keeps its place and the status it has.
        column.add_user(crowd[first]);
        EXPECT_EQ(first + column.waiting(), users);
        auto* scroll = column.findChild<QScrollArea*>()->verticalScrollBar();
        // Goes to the end of the tiles made so far, which asks for more of them, not for all: with
        // 10 at first, at most 20 may exist afterwards.
        scroll->setValue(scroll->maximum());
        settle();
        EXPECT_GT(tiles(), first);
        EXPECT_LT(tiles(), 2 * first + 1);
        ASSERT_NE(column.find_tile(next), nullptr);
        // Offline as the code said, although the second add_user() called the participant online.
        EXPECT_FALSE(column.find_tile(next)->is_online());
    }
}

// Fetching the head picture from the stand-in's file server turns it into a round cached PNG,
// after which the tile follows role and permission notices.
TEST_F(ParticipantBarTest, AHeadPictureIsCachedRoundAndRolesAndPermissionFollow) {
    // Wider than high in spite of its name, so the round picture of 200 by 200 cannot be a plain
    // copy of it.
    QImage square(64, 48, QImage::Format_RGB32);
    square.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    square.save(&buffer, "PNG");
    const std::string path = m_workDir.file("head");
    VLTest::writeFile(path, bytes.toStdString());
    // The name has to match the resourceId in the address below.
    AppWorld::get().stand_in().serveFile("head-1", path);
    const QString url =
        QString("http://127.0.0.1:%1/FileServer/resource/download?resourceId=head-1")
            .arg(AppWorld::get().stand_in().port());

    bar.add_user(member("m-1", 1, true, url));
    MeetHeadInfo* tile = bar.find_tile("m-1");
    // The tile is there at once; its file name stays empty until the picture has been fetched and
    // stored.
    ASSERT_TRUE(VLTest::wait_until([&] { return !tile->head_file().isEmpty(); }));
    EXPECT_EQ(tile->head_file(), mardusk::velorin::util::cache_dir() + "originm-1");
    const QImage cached(tile->head_file(), "PNG");
    ASSERT_EQ(cached.size(), QSize(200, 200));
    // The centre keeps the picture's red. The point (2, 2) is about 139 pixels from the centre,
    // outside a circle with a radius of 100, and so has to be transparent.
    EXPECT_EQ(cached.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_EQ(cached.pixelColor(2, 2).alpha(), 0);

    auto* meeting = meetingsvc::instance();
    // Switching the mode on closes an attendee's microphone and switching it off opens it again,
    // both visible as soon as the signal returns.
    emit meeting->on_permission_mode(true);
    EXPECT_FALSE(tile->mic_open());
    emit meeting->on_permission_mode(false);
    EXPECT_TRUE(tile->mic_open());

    // A role with the host bit is not a tile's to follow.
    emit meeting->on_user_role_changed("m-1", 12);
    // 12 is 8 + 4: the host bit makes the tile ignore the whole change, the presenter bit with it,
    // and the role stays 1.
    EXPECT_EQ(tile->record()["role"].toInt(), 1);
    emit meeting->on_user_role_changed("m-1", 4);
    EXPECT_EQ(tile->record()["role"].toInt(), 4);
    EXPECT_EQ(tile->badge(), ":/assets/pron.png");
}

// Without a head picture, or with one that never loads, a tile shows the default head at once
// and follows roles and the permission mode all the same.
TEST_F(ParticipantBarTest, ATileWithoutItsPictureShowsTheDefaultHeadAndFollows) {
    const QString missing =
        QString("http://127.0.0.1:%1/FileServer/resource/download?resourceId=none")
            .arg(AppWorld::get().stand_in().port());
    // One user has no address, the other has one under which the server was given no file.
    bar.add_users({member("n", 1, true), member("lost", 1, true, missing)});
    QImage expected(":/assets/defauthead.jpg");
    ASSERT_FALSE(expected.isNull());
    for (const char* id : {"n", "lost"}) {
        MeetHeadInfo* tile = bar.find_tile(id);
        ASSERT_NE(tile, nullptr) << id;
        const QImage shown = tile->picture();
        ASSERT_FALSE(shown.isNull()) << id;
        EXPECT_EQ(shown.size(), QSize(53, 53)) << id;
        EXPECT_EQ(tile->badge(), ":/assets/pton.png") << id;
        // The middle of the picture is the default head's.
        const QColor head = expected.scaled(53, 53).pixelColor(26, 20);
        const QColor got = shown.pixelColor(26, 20);
        // The three channel differences together may reach 24, about 8 each, as two ways of
        // scaling the picture need not agree exactly.
        EXPECT_LE(std::abs(head.red() - got.red()) + std::abs(head.green() - got.green()) +
                      std::abs(head.blue() - got.blue()),
                  24)
            << id;
    }
    // Never true, so it waits the full 300 ms and leaves the failing download time to end before
    // the notices are tried.
    VLTest::wait_until([] { return false; }, 300);

    auto* meeting = meetingsvc::instance();
    // The mode closes both microphones; becoming presenter then opens the one of n again, while
    // lost stays closed.
    emit meeting->on_permission_mode(true);
    emit meeting->on_user_role_changed("n", 4);
    EXPECT_FALSE(bar.find_tile("lost")->mic_open());
    EXPECT_EQ(bar.find_tile("n")->badge(), ":/assets/pron.png");
    EXPECT_EQ(bar.find_tile("n")->record()["role"].toInt(), 4);
    EXPECT_TRUE(bar.find_tile("n")->mic_open());
}

TEST_F(ParticipantBarTest, OnlyPlainIdsNameTheCacheFile) {
    const QString cache = mardusk::velorin::util::cache_dir();
    // Letters, digits, underscore and hyphen go into the file name as they are.
    EXPECT_EQ(MeetHeadInfo::head_file_for("a_B-9"), cache + "origina_B-9");
    // A path upwards, an empty id, a slash and an id of 65 letters: none of them may become the
    // file's name.
    for (const QString& id : {QString("../x"), QString(""), QString("a/b"), QString(65, 'a')}) {
        const QString file = MeetHeadInfo::head_file_for(id);
        EXPECT_TRUE(file.startsWith(cache + "origin")) << id.toStdString();
        // 6 is the length of "origin" and 32 that of the name put in the id's place, the same for
        // an empty id as for one of 65 letters.
        EXPECT_EQ(file.size(), cache.size() + 6 + 32) << id.toStdString();
    }
}

TEST_F(ParticipantBarTest, AKickOutHidesTheNamedTileOnly) {
    // One id is the beginning of the other, so just a comparison of whole ids hides the right
    // tile. The empty id would match both if beginnings counted.
    bar.add_users({member("ab", 1, true), member("abc", 1, true)});
    settle();
    emit meetingsvc::instance()->on_kickedout("ab");
    emit meetingsvc::instance()->on_kickedout("");
    settle();
    EXPECT_TRUE(bar.find_tile("ab")->isHidden());
    EXPECT_TRUE(bar.find_tile("abc")->isVisible());
}

TEST_F(ParticipantBarTest, TileActionsPostTheirRequests) {
    // The host is needed as well: taking the presenter's role from m hands it to h, which is the
    // last request expected below.
    bar.add_users({member("h", 8, true), member("m", 1, true)});
    settle();
    MeetHeadInfo* tile = bar.find_tile("m");
    // The card's choices come back as the tile's requests.
    auto* card = tile->open_card(mardusk::velorin::widget::VLMeetHeadInfoWidget::host_options);
    tile->sltHurryUp();
    tile->sltSetToBeKeySpeaker();
    tile->sltCancelBeSpeaker();
    // Stands for the Yes to removing the participant; the tile hides at once, without waiting for
    // the server.
    card->slotCfmWidget(true);
    EXPECT_TRUE(tile->isHidden());
    const struct {
        const char* path;
        const char* body;
    } expected[] = {
        {"/MeetingServer/meeting/urgeOneUrge", "members=m"},
        {"/MeetingServer/meeting/kickedOut", "members=m"},
        {"/MeetingServer/meeting/bullMeetingSpeaker", "speakerAccountId=m"},
        {"/MeetingServer/meeting/bullMeetingSpeaker", "speakerAccountId=h"},
    };
    // Making a presenter and cancelling one post to the same path, so two requests there show that
    // both have arrived.
    ASSERT_TRUE(VLTest::wait_until(
        [] { return requests_to("/MeetingServer/meeting/bullMeetingSpeaker").size() == 2; }));
    for (const auto& e : expected) {
        bool found = false;
        // Compares the end of the form, since other fields may come before the one that matters
        // here.
        for (const auto& request : requests_to(e.path))
            found = found || request.body.endsWith(e.body);
        EXPECT_TRUE(found) << e.path << " " << e.body;
    }
}

}  // namespace

namespace {

class TopicStripTest : public VLTest::BoardTest {
protected:
    static void SetUpTestSuite() { init_tile_art(); }
};

// The clock counts from the opening instant: no time zone or midnight shifts it, and hours go on
// past a day.
TEST_F(TopicStripTest, TheClockCountsFromTheOpeningAndTheSubjectIsElided) {
    ASSERT_TRUE(enter());
    auto* media = mediaboardsvc::instance();
    // 23:30 in UTC+8.
    const qint64 opened = 1699975800000;
    media->current_room()->set_open_time(opened);
    // 7 characters repeated 20 times are 140, far wider than the label allows, so the text has to
    // end in an ellipsis.
    media->set_subject(QString("很长的会议主题").repeated(20));
    // The strip reads this variable through the lambda, so the test moves the clock by changing
    // it. 90 minutes after the opening has to read 01:30:00.
    qint64 now = opened + 90 * 60 * 1000;
    mardusk::velorin::widget::MeetTopicTm strip([&] { return now; });
    strip.start_clock(true);
    // Starting the clock does not write the time yet; the first tick does, called by hand here
    // rather than waited for.
    EXPECT_EQ(strip.time_label()->text(), "00:00:00");
    strip.onTimeOut();
    EXPECT_EQ(strip.time_label()->text(), "01:30:00");
    EXPECT_TRUE(strip.subject_label()->text().startsWith(QStringLiteral("主题：")));
    EXPECT_TRUE(strip.subject_label()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(strip.subject_label()->fontMetrics().horizontalAdvance(strip.subject_label()->text()),
              mardusk::velorin::widget::MeetTopicTm::kSubjectWidth);
    // The grey hint strip carries the topic strip as one of its own children.
    mardusk::velorin::widget::MeetWindowHint hint(nullptr);
    EXPECT_EQ(hint.height(), mardusk::velorin::widget::MeetWindowHint::kHeight);
    // The hint owns its topic strip as a child widget, so the two are placed and destroyed
    // together.
    EXPECT_EQ(hint.topic_strip()->parentWidget(), &hint);

    // 25 hours show as 25:00:00, where a time of day would have started again at 01:00:00.
    now = opened + 25 * 3600 * 1000LL;
    strip.onTimeOut();
    EXPECT_EQ(strip.time_label()->text(), "25:00:00");

    // A giant subject is cut and logged once, when it arrives, not on every tick.
    const auto cuts = [] {
        return VLTest::log_text().count("meeting subject of 1000000 characters");
    };
    // The log may hold such a line already, so the increase is what counts.
    const int before = cuts();
    media->set_subject(QString(1000000, QChar(0x6765)));
    // Three ticks draw the subject again and must add no line to the log.
    for (int tick = 0; tick < 3; ++tick) strip.onTimeOut();
    EXPECT_TRUE(strip.subject_label()->text().endsWith(QChar(0x2026)));
    // The line may reach the log a little later; once it is there, the exact count shows that it
    // came once.
    EXPECT_TRUE(VLTest::wait_until([&] { return cuts() > before; }));
    EXPECT_EQ(cuts(), before + 1);
}

}  // namespace

namespace {

using mardusk::velorin::widget::VLMeetHeadInfoWidget;

TEST_F(ParticipantBarTest, TheCardRefusesPresenterOutsideThePermissionModeAndRemindsOnlyTheAbsent) {
    // The fixture left the permission mode off, so this card starts in the state that refuses a
    // presenter.
    VLMeetHeadInfoWidget card(nullptr, VLMeetHeadInfoWidget::host_options, false);
    card.set_data({{"userId", "m"}, {"nickName", "Ann"}, {"bOnline", true}, {"role", 1}});
    int reminders = 0;
    QObject::connect(&card, &VLMeetHeadInfoWidget::sHurryUpSpeaker, [&] { ++reminders; });
    card.show();
    EXPECT_TRUE(card.presenter_box()->isHidden());

    // The box is hidden now, so the test sets it and calls the handler itself. The handler takes
    // the tick back and shows a tip that the permission mode has to be switched on first.
    card.presenter_box()->setChecked(true);
    card.onStateChanged();
    EXPECT_FALSE(card.presenter_box()->isChecked());
    const auto tips = card.findChildren<mardusk::velorin::widget::VLMeetTipsWnd*>();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips[0]->text(), QStringLiteral("请先开启权限"));
    tips[0]->hide();

    // The participant is online: no reminder goes out and the card stays open.
    card.remind_button()->click();
    EXPECT_EQ(reminders, 0);
    EXPECT_TRUE(card.isVisible());
    // Now offline, the same button sends the reminder and closes the card.
    card.set_data({{"bOnline", false}, {"role", 1}});
    card.remind_button()->click();
    EXPECT_EQ(reminders, 1);
    EXPECT_FALSE(card.isVisible());

    // With the mode on, a click on the same box goes through as one request for the presenter's
    // role.
    mediaboardsvc::instance()->current_room()->set_permission_mode(true);
    int made = 0;
    QObject::connect(&card, &VLMeetHeadInfoWidget::sSetToBeSpeaker, [&] { ++made; });
    card.show();
    card.presenter_box()->click();
    EXPECT_EQ(made, 1);
}

// The review of a request to present: the card shows the request and answers it with its id.
TEST_F(ParticipantBarTest, TheRequestReviewCardAgreesOrRejectsByTheRequestsId) {
    VLMeetHeadInfoWidget card(nullptr, VLMeetHeadInfoWidget::request_review, false);
    // svrId is the number of the request; both answers have to carry it back unchanged.
    card.set_data(
        {{"userId", "m"}, {"nickName", "Ann"}, {"bOnline", true}, {"role", 1}, {"svrId", 42}});
    QList<int> agreed, rejected;
    QObject::connect(&card, &VLMeetHeadInfoWidget::sAgree2bSpeaker, [&](int id) { agreed << id; });
    QObject::connect(&card, &VLMeetHeadInfoWidget::sReject2bSpeaker,
                     [&](int id) { rejected << id; });
    // Finds a button by its caption and gives null when there is none, so both are checked before
    // they are clicked.
    const auto named = [&card](const QString& text) -> QPushButton* {
        for (auto* button : card.findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return nullptr;
    };
    card.show();
    bool asks = false;
    for (const auto* label : card.findChildren<QLabel*>())
        asks = asks || label->text() == QStringLiteral("申请成为主讲人");
    EXPECT_TRUE(asks);
    // The review answers with two buttons, so the box for making a presenter is not offered.
    EXPECT_TRUE(card.presenter_box()->isHidden());
    ASSERT_TRUE(named("同意") && named("拒绝"));
    named("同意")->click();
    EXPECT_FALSE(card.isVisible());
    // The first answer closed the card, so it is shown again for the second.
    card.show();
    named("拒绝")->click();
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(agreed, QList<int>{42});
    EXPECT_EQ(rejected, QList<int>{42});
}

// Removing asks first: No keeps the participant, Yes removes them once.
TEST_F(ParticipantBarTest, TheCardRemovesOnlyOnYes) {
    VLMeetHeadInfoWidget card(nullptr, VLMeetHeadInfoWidget::host_options, false);
    card.set_data({{"userId", "m"}, {"nickName", "Ann"}, {"bOnline", true}, {"role", 1}});
    QList<bool> removals;
    QObject::connect(&card, &VLMeetHeadInfoWidget::sMoveOutNumber,
                     [&](bool yes) { removals << yes; });
    ASSERT_TRUE(card.remove_button()->isEnabled());
    // No goes first, so a removal sent in spite of it would stand in the list beside the one for
    // Yes. The card closes after either answer.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        card.show();
        // Has to exist before the click, which blocks in the question until this object has
        // answered it.
        VLTest::MessageBoxAnswer box(answer);
        card.remove_button()->click();
        EXPECT_EQ(box.text(), QStringLiteral("确定删除?"));
        EXPECT_FALSE(card.isVisible());
    }
    // A single true: refusing sends no signal at all, not one with false.
    EXPECT_EQ(removals, QList<bool>{true});
}

}  // namespace
