#include "app/board_fixture.h"

#include "model/contacts_item_model.h"
#include "model/room.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/app_paths.h"
#include "util/checksums.h"
#include "view/contacts_item.h"
#include "view/contacts_item_delegate.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

using mardusk::velorin::model::room;
using mardusk::velorin::model::user;
using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
namespace util = mardusk::velorin::util;
using VLTest::AppWorld;

namespace {

// Without a second argument the user has no session, a state that find_or_clone_user treats
// differently. The ids are set before a test attaches its spies, so they cause no counted signals.
QSharedPointer<user> make_user(const QString& accountId, const QString& sessionId = {}) {
    auto member = QSharedPointer<user>::create();
    member->set_account_id(accountId);
    member->set_session_id(sessionId);
    return member;
}

class ModelsTest : public VLTest::AppTest {};

TEST_F(ModelsTest, LookupsIgnoreLetterCaseAndAddingAnnouncesTheIds) {
    room meeting;
    QSignalSpy added(&meeting, &room::user_added);
    meeting.add_user(make_user("abc"));
    meeting.add_user(make_user("def", "SID"));
    // The signal carries the account id and the session id, the latter empty for a user without a
    // session.
    EXPECT_EQ(added.at(0), QVariantList({"abc", ""}));
    EXPECT_EQ(meeting.find_user("ABC"), meeting.users().at(0));
    EXPECT_EQ(meeting.find_user_by_session("sid"), meeting.users().at(1));
    EXPECT_TRUE(meeting.find_user("x").isNull());
}

TEST_F(ModelsTest, SettersSignalOnlyARealChange) {
    room meeting;
    QSignalSpy subject(&meeting, &room::subject_changed);
    meeting.set_subject("s");
    meeting.set_subject("s");
    EXPECT_EQ(subject.count(), 1);

    const auto member = make_user("u");
    QSignalSpy online(member.get(), &user::online_status_changed);
    // The same change must also reach the board service, which reports it with the account id. A
    // repeated set_online(true) must add nothing to either count.
    QSignalSpy board_online(mediaboardsvc::instance(),
                            &mediaboardsvc::on_user_online_status_changed);
    member->set_online(true);
    member->set_online(true);
    EXPECT_EQ(online.count(), 1);
    ASSERT_EQ(board_online.count(), 1);
    EXPECT_EQ(board_online.at(0), QVariantList({"u", true}));
}

TEST_F(ModelsTest, RolesCarryPresenterAndHostBitsAndClearingSignalsOnlyChangedUsers) {
    room meeting;
    meeting.add_user(make_user("a"));
    meeting.add_user(make_user("b"));
    QSignalSpy role_changed(meetingsvc::instance(), &meetingsvc::on_user_role_changed);
    // 12 is 8 + 4, two separate bits, and both role tests must hold with them set.
    meeting.users().at(0)->set_role(12);
    EXPECT_TRUE(meeting.users().at(0)->is_presenter());
    EXPECT_TRUE(meeting.users().at(0)->is_host());
    EXPECT_EQ(role_changed.at(0), QVariantList({"a", 12}));

    // These spies are made after the role was set, so they count only what clear_roles does: one
    // signal for the first user, going from 12 to 0, and none for the second, whose role was 0
    // already.
    QSignalSpy a_changed(meeting.users().at(0).get(), &user::role_changed);
    QSignalSpy b_changed(meeting.users().at(1).get(), &user::role_changed);
    meeting.clear_roles();
    EXPECT_EQ(meeting.users().at(0)->role(), 0u);
    EXPECT_EQ(a_changed.count(), 1);
    EXPECT_EQ(b_changed.count(), 0);
}

TEST_F(ModelsTest, FindOrCloneHandsOutAUserWithoutSession) {
    room meeting;
    meeting.add_user(make_user("A", "s1"));
    meeting.users().at(0)->set_role(4);
    // The only match has a session, so a separate user comes back with the same role and an empty
    // session id. It is not added to the room, whose size stays 1.
    const auto copy = meeting.find_or_clone_user("a");
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy, meeting.users().at(0));
    EXPECT_TRUE(copy->session_id().isEmpty());
    EXPECT_EQ(copy->role(), 4u);
    EXPECT_EQ(meeting.users().size(), 1);

    meeting.add_user(make_user("a"));
    // Now a user without a session exists and is handed out itself, although the one with a
    // session comes first in the list.
    EXPECT_EQ(meeting.find_or_clone_user("A"), meeting.users().at(1));
    EXPECT_TRUE(meeting.find_or_clone_user("z").isNull());
}

// The stand-in's file server serves the head pictures.
class HeadPictureTest : public VLTest::AppTest {
protected:
    // Writes the content into the work folder, registers it under resourceId and returns the URL
    // to fetch it from. The port is asked for at run time.
    QString serve(const std::string& resourceId, const QByteArray& content) {
        const std::string path = m_workDir.file(resourceId);
        VLTest::writeFile(path, content.toStdString());
        AppWorld::get().stand_in().serveFile(resourceId, path);
        return QString("http://127.0.0.1:%1/FileServer/resource/download?resourceId=%2")
            .arg(AppWorld::get().stand_in().port())
            .arg(QString::fromStdString(resourceId));
    }
    // A picture of one colour, so a single pixel tells which one a user holds.
    static QByteArray png(QColor color) {
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        picture.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(HeadPictureTest, APictureLandsInTheAvatarFolderAndSignalsOnlyWhenItDecodes) {
    const auto member = make_user("u7");
    EXPECT_FALSE(member->profile_photo().isNull());  // the default avatar
    QSignalSpy changed(member.get(), &user::profile_photo_changed);
    member->set_head_pic(serve("pic-red", png(Qt::red)));
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(member->profile_photo().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(QFile::exists(util::avatar_dir() + "u7"));

    // The download succeeds but does not decode: no signal may come within a second, and the red
    // picture must stay.
    member->set_head_pic(serve("not-a-picture", "plain text"));
    EXPECT_FALSE(changed.wait(1000));
    EXPECT_EQ(member->profile_photo().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(HeadPictureTest, AnIdThatIsNoPlainNameIsStoredUnderItsMd5) {
    // The slashes in this id would make it a path leading out of the avatar folder; its MD5 in hex
    // is a plain file name.
    const auto member = make_user("../../escape");
    QSignalSpy changed(member.get(), &user::profile_photo_changed);
    member->set_head_pic(serve("pic-blue", png(Qt::blue)));
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_TRUE(QFile::exists(util::avatar_dir() + util::string_md5_hex("../../escape")));
}

TEST_F(HeadPictureTest, ALateReplyForADestroyedUserTouchesNothing) {
    const QString url = serve("pic-late", png(Qt::green));
    AppWorld::get().stand_in().fileFault("/FileServer/resource/download", "");
    auto member = make_user("gone");
    member->set_head_pic(url);
    // Drops the last reference before the event loop has run, so the reply finds no user. The file
    // must still be stored.
    member.reset();
    const QString target = util::avatar_dir() + "gone";
    EXPECT_TRUE(VLTest::wait_until([&] { return QFile::exists(target); }));
    // The condition never holds, so this just runs the event loop for 200 ms, giving a late
    // callback time to happen within the test.
    VLTest::wait_until([] { return false; }, 200);
}

TEST_F(HeadPictureTest, ContactsReuseAnAvatarFileWithoutARequest) {
    const QString url = serve("pic-contact", png(Qt::red));
    const size_t before = AppWorld::get().stand_in().fileRequests().size();
    auto* first = new mardusk::velorin::view::contacts_item("c1", url);
    mardusk::velorin::model::contacts_item_model contacts;
    // The model takes ownership of the row, so the item is not deleted here.
    contacts.appendRow(first);
    ASSERT_TRUE(VLTest::wait_until([&] { return !first->data(Qt::DecorationRole).isNull(); }));
    EXPECT_EQ(AppWorld::get().stand_in().fileRequests().size(), before + 1);

    // The clone has the same id, whose avatar file now exists, so it gets its picture while the
    // request count stays at one more than before.
    contacts.appendRow(first->clone());
    EXPECT_TRUE(
        VLTest::wait_until([&] { return !contacts.item(1)->data(Qt::DecorationRole).isNull(); }));
    EXPECT_EQ(AppWorld::get().stand_in().fileRequests().size(), before + 1);
    EXPECT_EQ(contacts.find_item("c1"), first);
    // Unlike the room's lookups, this one minds letter case.
    EXPECT_EQ(contacts.find_item("C1"), nullptr);
}

TEST_F(ModelsTest, TheRemoveIconIsCentredInColumnOneOnly) {
    QStandardItemModel cells(1, 2);
    mardusk::velorin::view::contacts_item_delegate delegate;
    for (int column : {0, 1}) {
        QImage canvas(60, 40, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        // Smaller than the canvas, so centring in the cell differs from centring in the image. The
        // centre is (20, 15), and a 12-pixel icon starts at (40 - 12) / 2 = 14 and (30 - 12) / 2 =
        // 9.
        option.rect = QRect(0, 0, 40, 30);
        delegate.paint(&painter, option, cells.index(0, column));
        painter.end();
        // The icon spans x 14 to 25 and y 9 to 20; its cross runs through the centre.
        EXPECT_EQ(canvas.pixelColor(20, 15) != QColor(Qt::white), column == 1) << column;
        // Two pixels outside the icon on either side; both must stay white in both columns.
        EXPECT_EQ(canvas.pixelColor(12, 15), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(27, 15), QColor(Qt::white));
    }
}

}  // namespace
