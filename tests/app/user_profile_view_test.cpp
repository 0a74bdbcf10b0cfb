/*
 * Opens a participant's profile card in an entered meeting and checks it from outside: which
 * actions show, what clicks and keys send to the service, how an edit ends and how the photo is
 * drawn. A test enters the room first, then has the fixture open the card and finds its widgets by
 * type, object name or text. Model changes go through the room's shared user objects, and the card
 * follows them through its slots or the event loop, so many checks wait before they look.
 */
#include "app/panel_fixture.h"

#include "model/room.h"
#include "service/mediaboardsvc.h"
#include "view/user_profile_view.h"
#include "widget/backdrop.h"
#include "widget/lineeditor.h"
#include "widget/timer_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using mardusk::velorin::model::user;
using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::view::user_profile_view;
using mardusk::velorin::widget::lineeditor;
using mardusk::velorin::widget::timer_button;

namespace {

// Switching on and switching off both post here; they differ in the speakerAccountId of the form.
constexpr const char* kSpeaker = "/MeetingServer/meeting/bullMeetingSpeaker";

// Gives the room's own user object, so setting a value on it is what an open card reacts to. Call
// it after enter(), because current_room() is dereferenced.
QSharedPointer<user> member(const QString& id) {
    return mediaboardsvc::instance()->current_room()->find_user(id);
}

class ProfileCardTest : public VLTest::PanelTest {
protected:
    // The card goes before the base fixture is torn down. If it has already closed itself, the
    // pointer is null and the delete does nothing.
    void TearDown() override {
        delete m_card.data();
        PanelTest::TearDown();
    }

    // Returns void because ASSERT_TRUE needs that; a failure ends this helper, not the calling
    // test. The card must be shown, since isVisible() is false for children of a hidden window.
    void open(const QString& id) {
        m_card = user_profile_view::open_for(id);
        ASSERT_TRUE(m_card);
        m_card->resize(800, 500);
        m_card->show();
    }
    QPushButton* action(const QString& text) {
        for (auto* button : m_card->findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return nullptr;
    }
    // The switch is recognised by being checkable, so a second checkable button on the card would
    // make this lookup ambiguous.
    QPushButton* presenter() {
        for (auto* button : m_card->findChildren<QPushButton*>())
            if (button->isCheckable()) return button;
        return nullptr;
    }
    // The visible actions, by their text ("presenter" for the switch).
    QStringList shown_actions() {
        QStringList shown;
        // With the row hidden the function stops before the lookups below, whose results are
        // dereferenced. The order of appending is fixed, and the tests compare whole lists.
        if (!m_card->findChild<QWidget*>("actions")->isVisible()) return shown;
        if (m_card->findChild<timer_button*>()->isVisible()) shown << "remind";
        if (presenter()->isVisible()) shown << "presenter";
        if (action("强制下线")->isVisible()) shown << "kick";
        return shown;
    }
    QList<lineeditor*> editors() { return m_card->findChildren<lineeditor*>(); }

    // Becomes null when the card is destroyed, which is how the backdrop test sees that it closed.
    QPointer<user_profile_view> m_card;
};

TEST_F(ProfileCardTest, AHostSeesTheActionsThatFitTheParticipant) {
    ASSERT_TRUE(enter(room_params()));
    open("u2");
    EXPECT_EQ(shown_actions(), QStringList({"remind"}));
    for (auto* editor : editors()) EXPECT_TRUE(editor->is_readonly());

    member("u2")->set_online(true);
    mediaboardsvc::instance()->current_room()->set_permission_mode(false);
    // The slot is called directly, so the new set of actions can be checked without waiting.
    m_card->on_user_online_status_changed();
    EXPECT_EQ(shown_actions(), QStringList({"kick"}));

    mediaboardsvc::instance()->current_room()->set_permission_mode(true);
    m_card->on_permission_mode_changed(true);
    EXPECT_EQ(shown_actions(), QStringList({"presenter", "kick"}));
}

TEST_F(ProfileCardTest, RemindingAnOfflineParticipantStartsTheWait) {
    ASSERT_TRUE(enter(room_params()));
    open("u2");
    auto* remind = m_card->findChild<timer_button*>();
    EXPECT_EQ(remind->text(), "催一催");
    remind->click();
    // Read straight after the click, before any wait: the countdown starts with the click and not
    // with the service's answer.
    EXPECT_EQ(remind->text(), "180s");
    EXPECT_FALSE(remind->isEnabled());
    const char* path = "/MeetingServer/meeting/urgeOneUrge";
    ASSERT_TRUE(VLTest::wait_until([&] { return received(path); }));
    EXPECT_EQ(form_of(path), "sessionId=S&meetingId=T&members=u2");
}

TEST_F(ProfileCardTest, ThePresenterSwitchActsOnClicksOnly) {
    ASSERT_TRUE(enter(room_params()));
    member("u2")->set_online(true);
    member("u2")->set_role(4);
    open("u2");
    EXPECT_TRUE(presenter()->isChecked());
    member("u2")->set_role(0);
    ASSERT_TRUE(VLTest::wait_until([&] { return !presenter()->isChecked(); }));
    // A condition that is never true waits out the whole timeout, giving a request wrongly caused
    // by the role change time to arrive.
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_TRUE(VLTest::requests_to(kSpeaker).empty());

    presenter()->click();
    ASSERT_TRUE(VLTest::wait_until([] { return received(kSpeaker); }));
    EXPECT_EQ(form_of(kSpeaker), "sessionId=S&meetingId=T&speakerAccountId=u2");
    presenter()->click();
    // Waits for a second request, since the first is still recorded. Switching u2 off names u1 as
    // the speaker.
    ASSERT_TRUE(VLTest::wait_until([] { return received(kSpeaker, 2); }));
    EXPECT_EQ(form_of(kSpeaker), "sessionId=S&meetingId=T&speakerAccountId=u1");
}

TEST_F(ProfileCardTest, OwnCardEditsTheTextsAndSendsOnlyChanges) {
    ASSERT_TRUE(enter(room_params(0)));
    open("u1");
    EXPECT_TRUE(shown_actions().isEmpty());
    ASSERT_EQ(editors().size(), 3);
    for (auto* editor : editors()) EXPECT_FALSE(editor->is_readonly());
    lineeditor* name = nullptr;
    // Editors are told apart by their text, so this search must run before the name is edited.
    for (auto* editor : editors())
        if (editor->text() == "Ann") name = editor;
    ASSERT_NE(name, nullptr);
    auto* field = name->findChild<QLineEdit*>();

    // Return on an unchanged text, then Escape after typing: neither may send. The count of one
    // request at the end covers both.
    name->begin_edit();
    QTest::keyClick(field, Qt::Key_Return);
    name->begin_edit();
    QTest::keyClicks(field, "x");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(name->text(), "Ann");

    // A rename arriving while the name is being edited keeps what is typed.
    name->begin_edit();
    QTest::keyClicks(field, "ie");
    member("u1")->set_nickname("Anna");
    // Gives the rename time to reach the editor. The typed "ie" follows "Ann", so "Annie" shows
    // that "Anna" did not replace it.
    QTest::qWait(50);
    EXPECT_EQ(name->text(), "Annie");
    QTest::keyClick(field, Qt::Key_Return);
    const char* path = "/MeetingServer/user/updateNickName";
    ASSERT_TRUE(VLTest::wait_until([&] { return received(path); }));
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_EQ(VLTest::requests_to(path).size(), 1u);
    EXPECT_EQ(form_of(path), "sessionId=S&nickName=Annie");
    EXPECT_EQ(member("u1")->nickname(), "Annie");
}

TEST_F(ProfileCardTest, TheBackdropClosesTheCardAndTheCardDoesNot) {
    ASSERT_TRUE(enter(room_params()));
    open("u2");
    QTest::mouseClick(m_card->findChild<QWidget*>("info"), Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_TRUE(m_card);
    EXPECT_TRUE(m_card->isVisible());
    // Without a point mouseClick aims at the middle of the widget; (5, 5) is near its corner
    // instead.
    QTest::mouseClick(m_card->findChild<mardusk::velorin::widget::backdrop*>(), Qt::LeftButton, {},
                      QPoint(5, 5));
    // The closed card is destroyed by a deferred delete, so the pointer turns null once those have
    // run.
    VLTest::run_deferred_deletes();
    EXPECT_TRUE(m_card.isNull());
}

TEST_F(ProfileCardTest, NoParticipantNoCard) {
    ASSERT_TRUE(enter(room_params()));
    EXPECT_EQ(user_profile_view::open_for("nobody"), nullptr);
}

// The default round head shows at its own size, smoothly; a photo fills its place cut to it, never
// stretched out of its proportions.
TEST_F(ProfileCardTest, ThePhotoKeepsItsProportions) {
    ASSERT_TRUE(enter(room_params()));
    open("u2");
    // Finds the photo's label by the size of its pixmap, 245 x 303, and gives a null image if no
    // label matches.
    const auto photo = [&]() -> QImage {
        for (auto* label : m_card->findChildren<QLabel*>()) {
            const QPixmap shown = label->pixmap(Qt::ReturnByValue);
            if (shown.size() == QSize(245, 303)) return shown.toImage();
        }
        return {};
    };
    const QImage head(":/assets/default_avatar.png");
    ASSERT_EQ(head.size(), QSize(64, 64));
    QImage shown = photo();
    ASSERT_FALSE(shown.isNull());
    // A 64-pixel head centred in 245 x 303 starts at (90, 119), so (122, 151) falls on its pixel
    // (32, 32). A scaled head would not match pixel for pixel.
    EXPECT_EQ(shown.pixel(122, 151), head.pixel(32, 32));
    // Beside the head, outside its 32-pixel radius, the place's own backdrop.
    EXPECT_EQ(QColor(shown.pixel(122 + 40, 151)), QColor(242, 242, 242));

    // A tall photo of three bands (red, green, blue) fills the width; its middle band stays the
    // middle third of its height, which stretching would have pushed down.
    QImage bands(300, 600, QImage::Format_RGB32);
    bands.fill(Qt::blue);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            bands.setPixel(x, y, y < 200 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    // Stays in scope to the end of the test, because the file is decoded after the call that names
    // it has returned.
    const VLTest::TempDir folder;
    const QString file = QString::fromStdString(folder.file("bands.png"));
    ASSERT_TRUE(bands.save(file));
    // As a downloaded photo arrives.
    ASSERT_TRUE(QMetaObject::invokeMethod(member("u2").data(), "reload_profile_photo",
                                          Q_ARG(QString, file)));
    // Decoded off the GUI thread: shown once it came.
    EXPECT_TRUE(VLTest::wait_until([&] {
        shown = photo();
        // Scaled to 245 wide, the photo is 490 high and about 93 rows are cut from the top. Row 85
        // then comes from source row 218, which is green; stretched to 303 rows it would come from
        // row 168, which is red.
        return QColor(shown.pixel(122, 85)) == QColor(0, 255, 0);
    }));
    EXPECT_EQ(QColor(shown.pixel(122, 40)), QColor(255, 0, 0));
}

TEST_F(ProfileCardTest, Screenshot) {
    ASSERT_TRUE(enter(room_params()));
    member("u2")->set_online(true);
    open("u2");
    QTest::qWait(50);
    EXPECT_EQ(m_card->findChild<QWidget*>("info")->size(), QSize(490, 303));
    EXPECT_EQ(m_card->findChild<QWidget*>("actions")->size(), QSize(490, 60));
    const QImage shot = VLTest::save_screenshot(m_card, "profile");
    const qreal ratio = shot.devicePixelRatio();
    const QWidget* info = m_card->findChild<QWidget*>("info");
    const QWidget* actions = m_card->findChild<QWidget*>("actions");
    // The info part is 303 high, so its row 303 is the first below it; the added 1 leaves a
    // one-pixel gap.
    EXPECT_EQ(actions->mapTo(m_card, QPoint(0, 0)).y(),
              info->mapTo(m_card, QPoint(0, 303)).y() + 1);
    // Widget positions are logical and the image holds device pixels, so the point is multiplied
    // by the ratio.
    EXPECT_EQ(QColor(shot.pixel(info->mapTo(m_card, QPoint(400, 150)) * ratio)), QColor(Qt::white));
}

}  // namespace
