#include "app/panel_fixture.h"

#include "model/contacts_item_model.h"
#include "service/mediaboardsvc.h"
#include "support/temp_dir.h"
#include "view/contacts_item.h"
#include "view/invitation_view.h"
#include "view/invitation_view_contacts.h"
#include "view/invitation_view_home.h"
#include "view/invitation_view_more.h"
#include "widget/copy_notice.h"
#include "widget/lineeditor.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <nlohmann/json.hpp>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::view::invitation_view;
using mardusk::velorin::view::invitation_view_home;
using mardusk::velorin::view::invitation_view_more;
using mardusk::velorin::widget::lineeditor;
using VLTest::AppWorld;

namespace {

constexpr const char* kInviteWay = "/MeetingServer/meeting/getInviteWay";
constexpr const char* kAddUser = "/MeetingServer/node/addUser";
constexpr const char* kUpdateName = "/MeetingServer/node/updateName";
constexpr const char* kSearch = "/MeetingServer/user/searchUser";

class InvitationTest : public VLTest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // If this fails, GoogleTest skips the test body but still runs TearDown, which copes
        // because deleting a null dialog does nothing.
        ASSERT_TRUE(enter(room_params()));
        // The contacts fill both the recent list and the contacts tab. Users are keyed by the
        // number searched for: "me" finds u1, the account that is logged in, and "c@x" finds Cat,
        // who is in no contact list.
        AppWorld::get().stand_in().command(
            {{"cmd", "meeting"},
             {"contacts",
              {{{"accountId", "a"}, {"nickName", "Amy"}, {"headPic", ""}},
               {{"accountId", "b"}, {"nickName", "Ben"}, {"headPic", ""}}}},
             {"users",
              {{"me", {{"accountId", "u1"}, {"nickName", "Ann"}, {"headPic", ""}}},
               {"c@x", {{"accountId", "c"}, {"nickName", "Cat"}, {"headPic", ""}}}}}});
        // The dialog takes this size, which leaves room around its 840 by 630 card for the
        // backdrop that the screenshot test samples.
        m_window.resize(1000, 700);
        m_window.show();
    }
    void TearDown() override {
        // The pointer is null if the test opened no dialog or deleted it itself. Without this line
        // the dialog would outlive the base teardown, since m_window goes only with the fixture
        // object.
        delete m_dialog.data();
        AppWorld::get().stand_in().overrideHttp(kInviteWay, std::nullopt);
        AppWorld::get().stand_in().overrideHttp(kUpdateName, std::nullopt);
        // Null, not an empty string: the empty string means a meeting without a QR code, as the
        // screenshot test uses it.
        AppWorld::get().stand_in().command({{"cmd", "meeting"}, {"qrCodeUrl", nullptr}});
        PanelTest::TearDown();
    }

    // Creates the dialog without showing it. A child of a hidden dialog is never visible, so tests
    // that check isVisible() call show() first. Call this once per test, since a second call would
    // overwrite the pointer that TearDown deletes.
    invitation_view* open() {
        m_dialog = new invitation_view(&m_window);
        return m_dialog;
    }
    // Returns the first widget in the whole dialog with exactly this text, on a hidden page too,
    // or null. The default type finds buttons; the counter checks ask for QLabel and only test
    // that the text exists.
    template <class T = QPushButton>
    T* named(const QString& text) {
        for (auto* widget : m_dialog->findChildren<T*>())
            if (widget->text() == text) return widget;
        return nullptr;
    }
    // Takes the label that follows the caption in findChildren's order as its value, so it depends
    // on the page keeping the two next to each other. The loop ends one short of the last label to
    // keep i + 1 in range; a caption in last place gives null.
    QLabel* label_after(const QString& caption) {
        auto labels = m_dialog->home_page()->findChildren<QLabel*>();
        for (int i = 0; i + 1 < labels.size(); ++i)
            if (labels[i]->text() == caption) return labels[i + 1];
        return nullptr;
    }
    QLabel* qr_code() { return m_dialog->home_page()->findChild<QLabel*>("qr_code"); }
    QListView* recent() { return m_dialog->home_page()->findChild<QListView*>(); }
    // Lists the ids in row order, so a test sees the order of picking and would see a duplicate.
    // The cast relies on column 0 holding contacts_item objects.
    QStringList selected_ids() {
        QStringList ids;
        auto* model = m_dialog->selected_members();
        for (int row = 0; row < model->rowCount(); ++row)
            ids << dynamic_cast<mardusk::velorin::view::contacts_item*>(model->item(row, 0))
                       ->account_id();
        return ids;
    }
    // Runs the dialog, pressing the button from inside its loop.
    int exec_pressing(QPushButton* button) {
        // exec() blocks until the dialog closes, so the click has to be queued before it. Having
        // the button as the timer's context drops the click if the button is destroyed first.
        QTimer::singleShot(50, button, &QPushButton::click);
        return m_dialog->exec();
    }

    QWidget m_window;
    // Becomes null by itself when the dialog is deleted, so a test may delete the dialog and
    // TearDown may still delete through it.
    QPointer<invitation_view> m_dialog;
};

TEST_F(InvitationTest, OpeningAsksForContactsAndTheInviteWay) {
    AppWorld::get().stand_in().overrideHttp(
        kInviteWay,
        R"({"state":true,"result":{"inviteUrl":"http://i","qrCodeUrl":"","inviteCode":{"inviteCode":"123"}}})");
    open();
    // The code and the link come in the same reply, so waiting for one label is enough to check
    // both.
    ASSERT_TRUE(VLTest::wait_until([&] { return !label_after("邀请码: ")->text().isEmpty(); }));
    EXPECT_EQ(label_after("邀请码: ")->text(), "123");
    EXPECT_EQ(label_after("邀请链接: ")->text(), "http://i");
    EXPECT_EQ(form_of("/MeetingServer/contact/getRecentList"), "sessionId=S&offset=0&rows=5");
    EXPECT_TRUE(received("/MeetingServer/contact/getContacts"));
    EXPECT_EQ(m_dialog->title(), "邀请参会成员");
    EXPECT_EQ(m_dialog->size(), m_window.size());
    EXPECT_TRUE(qr_code()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(InvitationTest, TheQrCodeIsFetchedAndShownAt100) {
    const std::string picture = m_workDir.file("qr.png");
    // The picture is not square on purpose: scaled in proportion it would come out 100 by 67, so
    // the 100 by 100 check proves that both sides are fitted. Its pixels are left unset because
    // only the size counts.
    QImage(300, 200, QImage::Format_RGB32).save(QString::fromStdString(picture));
    AppWorld::get().stand_in().serveFile("qr", picture);
    AppWorld::get().stand_in().command(
        {{"cmd", "meeting"},
         {"qrCodeUrl", "http://127.0.0.1:" + AppWorld::get().stand_in().portText() +
                           "/FileServer/resource/download?resourceId=qr"}});
    open();
    QLabel* qr = qr_code();
    ASSERT_TRUE(VLTest::wait_until([&] { return !qr->pixmap(Qt::ReturnByValue).isNull(); }));
    EXPECT_EQ(qr->pixmap(Qt::ReturnByValue).size(), QSize(100, 100));
    EXPECT_EQ(label_after("邀请码: ")->text(), "1234");
    EXPECT_EQ(label_after("邀请链接: ")->text(), "http://invite/T");
}

TEST_F(InvitationTest, CopyRestsTwoSecondsWithOneNotice) {
    open();
    ASSERT_TRUE(VLTest::wait_until([&] { return !label_after("邀请链接: ")->text().isEmpty(); }));
    auto* copy = named("复制");
    // Started before the click, so the measured time can't come out shorter than the rest itself.
    QElapsedTimer since;
    since.start();
    copy->click();
    // The first click has disabled the button, and click() does nothing on a disabled button, so
    // there is still one notice.
    copy->click();
    EXPECT_FALSE(copy->isEnabled());
    const auto notices = m_dialog->findChildren<QLabel*>("copy_notice");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front()->text(), "已复制到剪贴板");
    // It rests no shorter than its time (a coarse timer may fire a twentieth early), however
    // late a busy machine lets it come back.
    ASSERT_TRUE(VLTest::wait_until([&] { return copy->isEnabled(); },
                                   10 * mardusk::velorin::widget::kCopyNoticeMs));
    // For a rest of 2000 ms a coarse timer may fire at 1900, and this bound of 1800 leaves some
    // room below that.
    EXPECT_GE(since.elapsed(), mardusk::velorin::widget::kCopyNoticeMs * 9 / 10);
    EXPECT_TRUE(VLTest::wait_until(
        [&] { return m_dialog->findChildren<QLabel*>("copy_notice").isEmpty(); }));
    EXPECT_TRUE(VLTest::copies(
        [&] {
            // A click during the rest would be ignored and copy nothing, so the button must be
            // enabled again first.
            VLTest::wait_until([&] { return copy->isEnabled(); }, 3000);
            copy->click();
        },
        "http://invite/T"));
}

TEST_F(InvitationTest, NotifyingNobodySendsNothingAndCloses) {
    open();
    EXPECT_EQ(exec_pressing(named("通知成员")), 1);
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_FALSE(received(kAddUser));
}

TEST_F(InvitationTest, NotifySendsThePickedMembersOnceEachWithTheRemark) {
    open();
    // The view has no model at first, so this wait must come before the one that calls rowCount()
    // on it.
    ASSERT_TRUE(VLTest::wait_until([&] { return recent()->model(); }));
    ASSERT_TRUE(VLTest::wait_until([&] { return recent()->model()->rowCount() == 2; }));
    auto* home = m_dialog->home_page();
    home->on_recent_contacts_view_pressed(recent()->model()->index(0, 0));
    // A second press on the same contact neither adds a second row nor takes the first one away.
    home->on_recent_contacts_view_pressed(recent()->model()->index(0, 0));
    home->on_recent_contacts_view_pressed(recent()->model()->index(1, 0));
    EXPECT_EQ(selected_ids(), QStringList({"a", "b"}));
    home->findChild<QLineEdit*>()->setText("hi & x");
    EXPECT_NE(named<QLabel>("6 / 50"), nullptr);
    EXPECT_EQ(exec_pressing(named("通知成员")), 1);
    ASSERT_TRUE(VLTest::wait_until([] { return received(kAddUser); }));
    // The ids are joined by a plain comma, while the remark is percent-encoded: a raw "&" in it
    // would begin another form field.
    EXPECT_EQ(form_of(kAddUser), "sessionId=S&nodeId=N&members=a,b&ps=hi%20%26%20x");
}

TEST_F(InvitationTest, CloseSendsNothing) {
    open();
    EXPECT_EQ(exec_pressing(named("关闭")), 0);
}

TEST_F(InvitationTest, OnlyAChangedSubjectIsSent) {
    open();
    auto* subject = m_dialog->findChild<lineeditor*>();
    EXPECT_EQ(subject->text(), "S");
    EXPECT_EQ(subject->max_length(), 20);
    subject->begin_edit();
    // Return on an unchanged subject ends the edit without a request, and so does the empty
    // subject below.
    QTest::keyClick(subject->findChild<QLineEdit*>(), Qt::Key_Return);
    subject->begin_edit();
    subject->set_text("");
    QTest::keyClick(subject->findChild<QLineEdit*>(), Qt::Key_Return);
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_FALSE(received(kUpdateName));

    subject->begin_edit();
    subject->set_text("New");
    QTest::keyClick(subject->findChild<QLineEdit*>(), Qt::Key_Return);
    // Waiting for the service's subject rather than for the request covers the whole round trip,
    // so the form has surely been received by the next line.
    ASSERT_TRUE(VLTest::wait_until([] { return mediaboardsvc::instance()->subject() == "New"; }));
    EXPECT_EQ(form_of(kUpdateName), "sessionId=S&nodeId=N&name=New");
}

TEST_F(InvitationTest, ALongSubjectShowsWholeAndOnlyAnEditRenamesIt) {
    const QString longSubject = "Quarterly planning for the next year";
    mediaboardsvc::instance()->set_subject(longSubject);
    open();
    auto* subject = m_dialog->findChild<lineeditor*>();
    auto* field = subject->findChild<QLineEdit*>();
    EXPECT_EQ(subject->text(), longSubject);
    // The usual limit is 20, but it grows to the length of a subject that is already longer, here
    // 36, so that the subject is not cut.
    EXPECT_NE(named<QLabel>("36 / 36"), nullptr);
    // Return is pressed once without an edit begun and once after an edit that changed nothing;
    // neither may send a rename.
    QTest::keyClick(field, Qt::Key_Return);
    subject->begin_edit();
    QTest::keyClick(field, Qt::Key_Return);
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_FALSE(received(kUpdateName));

    subject->begin_edit();
    // Drops any selection and puts the cursor last, so that Backspace removes just the final "r"
    // and not the whole subject.
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(VLTest::wait_until([] { return received(kUpdateName); }));
    EXPECT_EQ(form_of(kUpdateName),
              "sessionId=S&nodeId=N&name=" +
                  QString::fromLatin1(QUrl::toPercentEncoding(longSubject.chopped(1))));
}

// A rename belongs to the board it was made on: answered after that board was left and the next
// one entered, it leaves the next board's subject as it is.
TEST_F(InvitationTest, ARenameAnsweredAfterTheBoardWasLeftRenamesNothing) {
    // Leaves time to close the board and enter the next one before the reply; the wait of 3000 ms
    // at the end then outlasts it.
    constexpr int kHeldReply = 1000;
    AppWorld::get().stand_in().overrideHttp(kUpdateName, std::nullopt, kHeldReply);
    open();
    auto* subject = m_dialog->findChild<lineeditor*>();
    subject->begin_edit();
    subject->set_text("New");
    QTest::keyClick(subject->findChild<QLineEdit*>(), Qt::Key_Return);
    ASSERT_TRUE(VLTest::wait_until([] { return received(kUpdateName); }));
    mediaboardsvc::instance()->close();
    // The next board is entered with room_params() again, so ids taken from them would not tell
    // its renames from the old board's.
    ASSERT_TRUE(enter(room_params()));
    // The reply comes while the loop turns; a rename would show at once.
    VLTest::wait_until([] { return false; }, 3 * kHeldReply);
    EXPECT_EQ(mediaboardsvc::instance()->subject(), "S");
}

TEST_F(InvitationTest, TheCountersStopAtTheLimits) {
    open();
    auto* subject = m_dialog->findChild<lineeditor*>();
    subject->begin_edit();
    // Typed as keys, so the field's own limit applies: of 30 characters 20 stay, and of the 60
    // below 50 stay.
    QTest::keyClicks(subject->findChild<QLineEdit*>(), QString(30, 'x'));
    EXPECT_EQ(subject->text().size(), 20);
    EXPECT_NE(named<QLabel>("20 / 20"), nullptr);
    QTest::keyClicks(m_dialog->home_page()->findChild<QLineEdit*>(), QString(60, 'y'));
    EXPECT_NE(named<QLabel>("50 / 50"), nullptr);
}

TEST_F(InvitationTest, TheContactsTabSharesTheSelection) {
    open();
    auto* all = m_dialog->more_page()->findChild<QListView*>();
    ASSERT_TRUE(VLTest::wait_until([&] { return all->model() && all->model()->rowCount() == 2; }));
    auto* contacts =
        qobject_cast<mardusk::velorin::view::invitation_view_contacts*>(all->parentWidget());
    ASSERT_NE(contacts, nullptr);
    contacts->on_contacts_view_pressed(all->model()->index(1, 0));
    contacts->on_contacts_view_pressed(all->model()->index(1, 0));
    // The home page's handler is given an index of the contacts tab's model. Ben, already pressed
    // twice on the tab, must still have a single row.
    m_dialog->home_page()->on_recent_contacts_view_pressed(all->model()->index(1, 0));
    EXPECT_EQ(selected_ids(), QStringList({"b"}));

    // A press on a selected member removes it from every page's view.
    auto* selectedView = m_dialog->more_page()->findChild<QTreeView*>();
    // The signal is emitted directly in place of a mouse press, because this view's page is not
    // shown.
    emit selectedView->pressed(m_dialog->selected_members()->index(0, 0));
    EXPECT_TRUE(selected_ids().isEmpty());
}

// Each hit shows its own photo or none: a photo that comes late belongs to a hit already gone.
TEST_F(InvitationTest, TheSearchShowsOnlyTheLatestHitsPhoto) {
    auto& standIn = AppWorld::get().stand_in();
    const auto picture = [&](const char* name, Qt::GlobalColor colour) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        const std::string path = m_workDir.file(name);
        image.save(QString::fromStdString(path));
        return path;
    };
    // The first hit's photo is served 1.5 s late, the second's at once.
    standIn.serveFile("pa", picture("a.png", Qt::red), true);
    standIn.serveFile("pb", picture("b.png", Qt::blue));
    // Just this route is slowed. The first hit's photo address uses it and the second's uses the
    // download route, which is how the replies come back in reverse order.
    standIn.fileFault("/FileServer/resource/getOfficeOfPdf", "slow");
    const std::string files = "http://127.0.0.1:" + standIn.portText() + "/FileServer/resource/";
    standIn.command({{"cmd", "meeting"},
                     {"users",
                      {{"pa",
                        {{"accountId", "a"},
                         {"nickName", "Amy"},
                         {"headPic", files + "getOfficeOfPdf?resourceId=pa"}}},
                       {"pb",
                        {{"accountId", "b"},
                         {"nickName", "Ben"},
                         {"headPic", files + "download?resourceId=pb"}}},
                       {"pc", {{"accountId", "c"}, {"nickName", "Cat"}, {"headPic", ""}}}}}});
    open();
    m_dialog->show();
    named("更多成员 >")->click();
    auto* field = m_dialog->more_page()->findChild<QLineEdit*>();
    auto* photo = m_dialog->more_page()->findChild<QLabel*>("photo");
    // Returns once the hit's nickname is shown, which does not wait for the photo. That lets the
    // second search start while the first photo is still on its way.
    const auto search = [&](const char* number, const char* nickname) {
        field->setText(number);
        QTest::keyClick(field, Qt::Key_Return);
        return VLTest::wait_until([&] { return named<QLabel>(nickname) != nullptr; });
    };
    // Gives an invalid colour while there is no picture, which never equals blue. The centre is
    // sampled to keep clear of the edges, where scaling or rounding could change the colour.
    const auto centre = [&] {
        const QImage shown = photo->pixmap(Qt::ReturnByValue).toImage();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.rect().center());
    };
    ASSERT_TRUE(search("pa", "Amy"));
    ASSERT_TRUE(search("pb", "Ben"));
    ASSERT_TRUE(VLTest::wait_until([&] { return centre() == QColor(Qt::blue); }));
    // Longer than the 1.5 s delay, so the red photo has come by now and would have replaced the
    // blue one if it were accepted.
    QTest::qWait(2500);
    EXPECT_EQ(centre(), QColor(Qt::blue)) << "the first hit's photo came after the second's";
    // Cat has no photo, so Ben's blue one must be cleared and not merely left alone.
    ASSERT_TRUE(search("pc", "Cat"));
    QTest::qWait(200);
    EXPECT_TRUE(photo->pixmap(Qt::ReturnByValue).isNull()) << "a hit without a photo shows none";
    EXPECT_TRUE(photo->isVisible());
    // TearDown does not reset file faults, so the route is put back here for later tests.
    standIn.fileFault("/FileServer/resource/getOfficeOfPdf", "");
}

TEST_F(InvitationTest, TheSearchTabFindsAddsAndRefuses) {
    open();
    m_dialog->show();
    named("更多成员 >")->click();
    EXPECT_EQ(m_dialog->current_page(), 1);
    EXPECT_EQ(m_dialog->title(), "添加更多成员");
    auto* more = m_dialog->more_page();
    auto* field = more->findChild<QLineEdit*>();
    auto* status = more->findChild<QLabel*>("status");
    auto* add = more->findChild<QPushButton*>("add");
    ASSERT_TRUE(status && add);

    QTest::keyClick(field, Qt::Key_Return);
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_FALSE(received(kSearch));

    // The number "c@x" comes twice: the first search offers Cat and the add button takes her, the
    // second meets her already selected. Both end with the same text, and the selection holds her
    // once.
    const struct {
        const char* number;
        const char* expected;
    } cases[] = {{"nobody", "用户不存在"},
                 {"me", "不能添加自己"},
                 {"c@x", "用户已添加"},
                 {"c@x", "用户已添加"}};
    for (const auto& c : cases) {
        field->setText(c.number);
        QTest::keyClick(field, Qt::Key_Return);
        // A search ends either in a message or in the add button, so the wait accepts whichever
        // appears.
        ASSERT_TRUE(VLTest::wait_until([&] { return status->isVisible() || add->isVisible(); }))
            << c.number;
        if (add->isVisible()) add->click();
        EXPECT_EQ(status->text(), c.expected) << c.number;
        EXPECT_FALSE(add->isVisible());
        // Hidden by hand, or the next round's wait would end at once on this round's message.
        status->hide();
    }
    EXPECT_EQ(selected_ids(), QStringList({"c"}));
    EXPECT_EQ(form_of(kSearch), "sessionId=S&number=c%40x&onlySearchParent=0");

    named("联系人列表")->click();
    EXPECT_EQ(more->current_tab(), 1);
    m_dialog->switch_to_home_page();
    EXPECT_EQ(m_dialog->title(), "邀请参会成员");
    // Typed while the home page is shown, so it must be the return to this page that clears the
    // field and goes back to the first tab.
    field->setText("left over");
    named("更多成员 >")->click();
    EXPECT_EQ(more->current_tab(), 0);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(add->isVisible());
}

TEST_F(InvitationTest, ALateInviteWayReplyIsDropped) {
    AppWorld::get().stand_in().overrideHttp(kInviteWay, std::nullopt, 500);
    open();
    // The reply is held for 500 ms, so the request is still open when the dialog goes. The wait of
    // 1000 ms lets the reply come; the test passes if nothing then touches the deleted dialog.
    delete m_dialog.data();
    VLTest::wait_until([] { return false; }, 1000);
    SUCCEED();
}

TEST_F(InvitationTest, Screenshot) {
    // Without a QR code: the stand-in's own picture would come in while the shot is taken.
    AppWorld::get().stand_in().command({{"cmd", "meeting"}, {"qrCodeUrl", ""}});
    open();
    m_dialog->show();
    ASSERT_TRUE(VLTest::wait_until([&] { return recent()->model(); }));
    QTest::qWait(100);
    auto* card = m_dialog->findChild<QWidget*>("card");
    EXPECT_EQ(card->size(), QSize(840, 630));
    const QImage shot = VLTest::save_screenshot(m_dialog, "invitation");
    // Around the card, the window it covers shows dimmed by the backdrop's black of alpha 50.
    const QPoint corner = QPoint(5, 5) * shot.devicePixelRatio();
    const QColor backdrop = shot.pixelColor(corner);
    const QColor covered = m_window.grab().toImage().pixelColor(corner);
    EXPECT_EQ(backdrop.alpha(), 255);
    // Black of alpha 50 leaves 205/255 of the colour below: a red of 240 becomes 192. The
    // tolerance of 2 absorbs rounding in the painting.
    EXPECT_NEAR(backdrop.red(), covered.red() * (255 - 50) / 255, 2);
    // "通知成员" keeps its round ends: its corner shows the page, not its border.
    auto* notify = m_dialog->findChild<QPushButton*>("notify");
    EXPECT_EQ(notify->height(), 26);
    EXPECT_NE(shot.pixelColor(notify->mapTo(m_dialog, QPoint()) * shot.devicePixelRatio()),
              QColor(79, 193, 176));
    // No QR code: nothing drawn where it would show.
    EXPECT_EQ(VLTest::traces_around(shot, m_dialog, qr_code()), 0);
}

}  // namespace
