#include "app/panel_fixture.h"

#include "model/room.h"
#include "service/mediaboardsvc.h"
#include "session/message_codec.h"
#include "support/run_cost.h"
#include "util/readable_text.h"
#include "view/chat_item_delegate.h"
#include "view/chatpanel.h"
#include "widget/elided_label.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <nlohmann/json.hpp>

#include <iostream>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::view::chatpanel;
namespace view = mardusk::velorin::view;
using VLTest::AppWorld;

namespace {

// The trailing 7 is no message object and must give no row, so one load of this answer adds two
// rows.
constexpr const char* kHistory =
    R"({"state":true,"result":[)"
    R"({"messageId":"m1","message":"first","superType":1,"accountId":"u2","nickName":"Bob"},)"
    R"({"messageId":"m2","message":"second","superType":2,"accountId":"u3","nickName":"Cid"},)"
    R"(7]})";

// The sender is u2, not the local user u1. The message id is the same each time, and repeated
// messages are still expected to give a row each.
QString incoming(const QString& nick, const QString& text, int superType = 1) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"messageId", "x"},
                                                       {"message", text},
                                                       {"superType", superType},
                                                       {"accountId", "u2"},
                                                       {"nickName", nick}})
                                 .toJson());
}

class ChatPanelTest : public VLTest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without a room.
        ASSERT_TRUE(enter(room_params()));
        // The entry's own history load (an empty one) comes first.
        QCoreApplication::processEvents();
    }

    // The chat messages the session sent, unpacked.
    static QStringList sent_messages() {
        // Reads all frames received so far on each call, so it can be polled while a message is
        // still on its way.
        QStringList found;
        for (const std::string& frame : AppWorld::get().stand_in().texts("text")) {
            // Exceptions are switched off: text that is no JSON parses to a discarded value, which
            // is not an object and is skipped below.
            const auto parsed = nlohmann::json::parse(frame, nullptr, false);
            if (!parsed.is_object() || parsed.value("command", "") != "chat_message") continue;
            // The second parameter of a chat_message frame holds the message JSON in compressed
            // form.
            found << QString::fromStdString(mardusk::whiteboard::service::decompress_message(
                parsed["params"][1].get<std::string>()));
        }
        return found;
    }

    // The list and the editor are looked up by type, and findChild returns the first match; a
    // second widget of either type in the panel could change which one the tests use.
    QAbstractItemModel* rows() { return m_panel.findChild<QListView*>()->model(); }
    QTextEdit* input() { return m_panel.findChild<QTextEdit*>(); }

    // Built with the fixture, before SetUp enters the room, so the panel already exists when the
    // entry loads its history.
    chatpanel m_panel{nullptr};
};

TEST_F(ChatPanelTest, SendingPostsTheMessageJsonAndAddsTheOwnRow) {
    m_panel.show_panel(true);
    input()->setPlainText("你好");
    QTest::keyClick(input(), Qt::Key_Return);
    // The frame passes through the session to the server, so it is waited for, while the row is
    // checked without a wait.
    ASSERT_TRUE(VLTest::wait_until([] { return sent_messages().size() == 1; }));

    const QString text = sent_messages().front();
    // The message travels as indented JSON, four spaces per level; this pins the layout of the
    // text and not only its content.
    EXPECT_TRUE(text.contains("\n    \"accountId\": \"u1\",\n")) << qPrintable(text);
    const QJsonObject sent = QJsonDocument::fromJson(text.toUtf8()).object();
    // QJsonObject returns its keys sorted, so the list proves which fields exist and says nothing
    // of the order they were written in.
    EXPECT_EQ(sent.keys(), QStringList({"accountId", "chatRoomId", "mesType", "message",
                                        "messageId", "nickName", "superType"}));
    EXPECT_EQ(sent["chatRoomId"], "12");
    EXPECT_EQ(sent["mesType"], 1);
    EXPECT_EQ(sent["superType"], 1);
    EXPECT_EQ(sent["message"], "你好");
    EXPECT_EQ(sent["nickName"], "Ann");
    // 36 characters is a UUID written without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(sent["messageId"].toString().size(), 36);

    ASSERT_EQ(rows()->rowCount(), 1);
    const QModelIndex own = rows()->index(0, 0);
    EXPECT_EQ(own.data().toString(), "你好");
    EXPECT_EQ(own.data(view::chat_account_id_role), "u1");
    EXPECT_EQ(own.data(view::chat_nickname_role), "Ann");
    // The row carries the id that was sent, which ties the local copy to the message on the
    // server.
    EXPECT_EQ(own.data(view::chat_message_id_role), sent["messageId"].toString());
    EXPECT_EQ(own.data(view::chat_super_type_role), 1);
    EXPECT_TRUE(input()->toPlainText().isEmpty());
}

// An empty editor sends nothing, yet a single space counts as text and Shift does not stop Return
// from sending. Escape clears the editor without sending, so one message leaves in all.
TEST_F(ChatPanelTest, ReturnSendsOnlyAText) {
    m_panel.show_panel(true);
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(rows()->rowCount(), 0);
    input()->setPlainText(" ");
    QTest::keyClick(input(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(rows()->rowCount(), 1);
    input()->setPlainText("typed");
    QTest::keyClick(input(), Qt::Key_Escape);
    EXPECT_TRUE(input()->toPlainText().isEmpty());
    EXPECT_TRUE(VLTest::wait_until([] { return sent_messages().size() == 1; }));
}

// A message that cannot leave (the session is gone) stays in the list with a notice under it.
TEST_F(ChatPanelTest, AMessageThatCannotBeSentSaysSo) {
    // The user's own logout: the session's end alone would be renewed by a relogin, which under
    // load could register again before the message is sent.
    mediaboardsvc::instance()->logout();
    m_panel.show_panel(true);
    input()->setPlainText("lost");
    QTest::keyClick(input(), Qt::Key_Return);
    // Both rows are there as soon as the key press returns: the message and, below it, a notice of
    // super type 2. The editor is emptied although nothing left.
    ASSERT_EQ(rows()->rowCount(), 2);
    EXPECT_EQ(rows()->index(0, 0).data().toString(), "lost");
    EXPECT_EQ(rows()->index(1, 0).data().toString(), chatpanel::kNotSentNotice);
    EXPECT_EQ(rows()->index(1, 0).data(view::chat_super_type_role), 2);
    EXPECT_TRUE(input()->toPlainText().isEmpty());
}

TEST_F(ChatPanelTest, WithoutALocalUserNothingIsSent) {
    // Without the local user in the room a message has no sender, so neither a row nor a frame may
    // appear.
    mediaboardsvc::instance()->current_room()->remove_user(mediaboardsvc::instance()->self_user());
    m_panel.show_panel(true);
    input()->setPlainText("lost");
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(rows()->rowCount(), 0);
    // The condition is always false, so this waits out the full 300 ms and gives a wrongly sent
    // frame time to arrive.
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_TRUE(sent_messages().isEmpty());
}

TEST_F(ChatPanelTest, AMessageToAHiddenPanelPreviewsForThreeSeconds) {
    QSignalSpy fresh(&m_panel, &chatpanel::new_message);
    QSignalSpy closed(&m_panel, &chatpanel::closed);
    m_panel.chatmsg_received(incoming("Bob", "你好"));
    EXPECT_TRUE(m_panel.isVisible());
    EXPECT_FALSE(m_panel.is_expanded());
    EXPECT_EQ(m_panel.size(), QSize(360, 60));
    // The sender label includes the colon and space that stand before the message.
    EXPECT_EQ(m_panel.findChild<QLabel*>()->text(), "Bob: ");
    EXPECT_EQ(m_panel.findChild<mardusk::velorin::widget::elided_label*>()->text(), "你好");
    EXPECT_EQ(fresh.count(), 1);

    // A second message within the time starts the full time again: the preview goes no sooner
    // than that after it (a coarse timer may fire a twentieth early, never a busy machine's
    // second late).
    QTest::qWait(2000);
    // Started just before the second message, so the measured time cannot be shorter than the
    // preview's own. Had that message not restarted the timer, the panel would hide two seconds
    // too soon.
    QElapsedTimer since;
    since.start();
    m_panel.chatmsg_received(incoming("Bob", "again"));
    EXPECT_EQ(fresh.count(), 2);
    EXPECT_TRUE(
        VLTest::wait_until([&] { return !m_panel.isVisible(); }, 10 * chatpanel::kAutoHideMs));
    // Allows a tenth, twice what a coarse timer may be early: of 3000 ms, 2700 must have passed.
    EXPECT_GE(since.elapsed(), chatpanel::kAutoHideMs * 9 / 10);
    // One hide means one signal, however many messages were previewed; both messages stay in the
    // list.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(rows()->rowCount(), 2);
}

TEST_F(ChatPanelTest, AMessageOfSeveralLinesPreviewsOnOneLine) {
    m_panel.chatmsg_received(incoming("Bob", "first\nsecond\r\nthird"));
    const auto* preview = m_panel.findChild<mardusk::velorin::widget::elided_label*>();
    // The label keeps the text as it came. Only the drawn line is joined, and "\r\n" turns into
    // one space, not two.
    EXPECT_EQ(preview->text(), "first\nsecond\r\nthird");
    EXPECT_EQ(preview->visible_lines(), QStringList({"first second third"}));
}

// A name and a message of a million characters preview cut to a readable length; the log keeps
// their sizes.
TEST_F(ChatPanelTest, AGiantNameAndMessagePreviewCutToAReadableLength) {
    const QString giant(1000000, QChar(0x540d));
    m_panel.chatmsg_received(incoming(giant, giant));
    const QString sender = m_panel.findChild<QLabel*>()->text();
    const QString preview = m_panel.findChild<mardusk::velorin::widget::elided_label*>()->text();
    // Dropping two characters removes the ": " after the name, so both texts meet the same rule:
    // the limit includes the ellipsis, and what precedes it is an unchanged start of the original.
    for (const QString& shown : {sender.chopped(2), preview}) {
        EXPECT_LE(shown.size(), mardusk::velorin::util::kMaxReadableChars);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_TRUE(giant.startsWith(shown.chopped(1)));
    }
    EXPECT_TRUE(VLTest::wait_until([] {
        const QString log = VLTest::log_text();
        return log.contains("chat sender name of 1000000 characters") &&
               log.contains("label text of 1000000 characters");
    }));
}

TEST_F(ChatPanelTest, ExpandingReadsAndAnExpandedPanelStaysQuiet) {
    QSignalSpy read(&m_panel, &chatpanel::message_read);
    QSignalSpy fresh(&m_panel, &chatpanel::new_message);
    QSignalSpy expanded(&m_panel, &chatpanel::expanded);
    // The second call finds the panel already expanded and must not signal again.
    m_panel.show_panel(true);
    m_panel.show_panel(true);
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(m_panel.size(), QSize(360, 278));
    m_panel.chatmsg_received(incoming("Bob", "hi"));
    EXPECT_EQ(fresh.count(), 0);
    m_panel.close_panel();
    EXPECT_FALSE(m_panel.isVisible());
}

TEST_F(ChatPanelTest, TextsThatAreNoJsonObjectAreDropped) {
    // The array and the quoted string are valid JSON and still dropped, because only an object is
    // a message.
    for (const char* text : {"not json", "[1, 2]", "", "\"text\""}) {
        m_panel.chatmsg_received(text);
        EXPECT_EQ(rows()->rowCount(), 0) << qPrintable(text);
        EXPECT_FALSE(m_panel.isVisible()) << qPrintable(text);
    }
}

TEST_F(ChatPanelTest, HistoryGoesOnTopInReverseOnEveryJoin) {
    AppWorld::get().stand_in().overrideHttp("/Velorin/chat/getChatList", kHistory);
    m_panel.chatmsg_received(incoming("Bob", "live"));
    emit mediaboardsvc::instance()->on_join_room();
    emit mediaboardsvc::instance()->on_join_room();
    ASSERT_TRUE(VLTest::wait_until([&] { return rows()->rowCount() == 5; }));
    QStringList order;
    for (int row = 0; row < rows()->rowCount(); ++row)
        order << rows()->index(row, 0).data().toString();
    // Each entry of the answer goes in at the top, which turns "first, second" around. The second
    // join repeats both, as rows are not matched by message id, and the live message stays last: 2
    // + 2 + 1 rows.
    EXPECT_EQ(order, QStringList({"second", "first", "second", "first", "live"}));
    EXPECT_EQ(rows()->index(0, 0).data(view::chat_super_type_role), 2);
    AppWorld::get().stand_in().overrideHttp("/Velorin/chat/getChatList", std::nullopt);
}

// The board server keeps the room's messages: whoever enters again finds them above the rows it
// had, oldest first.
TEST_F(ChatPanelTest, MessagesSentBeforeLeavingAreTheHistoryOfTheNextEntry) {
    m_panel.show_panel(true);
    for (const char* text : {"first", "第二"}) {
        input()->setPlainText(QString::fromUtf8(text));
        QTest::keyClick(input(), Qt::Key_Return);
    }
    // Both messages must have reached the server before the room is closed, or they could be
    // absent from its history.
    ASSERT_TRUE(VLTest::wait_until([] { return sent_messages().size() == 2; }));
    mediaboardsvc::instance()->close();
    ASSERT_TRUE(enter(room_params()));
    // Two rows kept from before and two from the history. As the panel reverses what it loads, the
    // server has to answer newest first for this order.
    ASSERT_TRUE(VLTest::wait_until([&] { return rows()->rowCount() == 4; }));
    QStringList order;
    for (int row = 0; row < rows()->rowCount(); ++row)
        order << rows()->index(row, 0).data().toString();
    EXPECT_EQ(order, QStringList({"first", "第二", "first", "第二"}));
    EXPECT_EQ(rows()->index(0, 0).data(view::chat_nickname_role), "Ann");
    EXPECT_EQ(rows()->index(0, 0).data(view::chat_message_id_role),
              rows()->index(2, 0).data(view::chat_message_id_role));
}

// 20,000 messages once held the GUI thread 95 s (the list laid itself out anew for each): each
// message now costs the same whatever came before, and the list keeps the newest ones only. The
// cost is the GUI thread's CPU time, which the machine's load leaves alone.
TEST_F(ChatPanelTest, AFloodOfMessagesCostsTimeLinearInItsLength) {
    m_panel.show_panel(true);
    double first_per_message = 0;
    // Each length doubles the one before. The first gives the baseline, and it must be no less
    // than kMaxShownMessages for the row count below to hold.
    for (int messages : {1500, 3000, 6000}) {
        const VLTest::RunCost cost = VLTest::costOf([&] {
            for (int i = 0; i < messages; ++i) {
                m_panel.chatmsg_received(incoming("Bob", QString("message %1").arg(i)));
                // Each message arrives on its own, as the session delivers them.
                QCoreApplication::processEvents();
            }
            // Ends the measurement only when the newest message is the last row, so rows added
            // late are still part of the cost.
            VLTest::wait_until([&] {
                return rows()->index(rows()->rowCount() - 1, 0).data().toString() ==
                       QString("message %1").arg(messages - 1);
            });
        });
        const double per_message = double(cost.cpu.count()) / messages;
        if (first_per_message == 0) first_per_message = per_message;
        std::cout << "[ figures  ] " << messages << " chat messages: " << cost.time.count()
                  << " ms, " << cost.cpu.count() << " ms of CPU (" << per_message
                  << " ms each), heap peak " << cost.heap / 1024 << " KB\n";
        EXPECT_EQ(rows()->rowCount(), chatpanel::kMaxShownMessages);
        // If each message cost more the more came before, 6000 would cost about four times as much
        // apiece as 1500 and break the factor of 3. The extra millisecond absorbs noise when the
        // baseline is close to zero.
        EXPECT_LT(per_message, 3 * first_per_message + 1) << messages;
    }
}

TEST_F(ChatPanelTest, CopyPutsSenderAndMessageOnTheClipboard) {
    m_panel.show_panel(true);
    m_panel.chatmsg_received(incoming("Bob", "copy me"));
    auto* list = m_panel.findChild<QListView*>();
    auto* menu = m_panel.findChild<QMenu*>();
    QAction* copy = menu->actions().front();
    EXPECT_EQ(copy->text(), "复制");

    // Two pixels above the viewport's bottom edge is below the only row, so there is no message to
    // copy there.
    emit list->customContextMenuRequested(list->viewport()->rect().bottomLeft() - QPoint(0, 2));
    EXPECT_FALSE(copy->isEnabled());
    menu->close();

    // The request's position picks the row, and the action triggered afterwards copies that row.
    emit list->customContextMenuRequested(list->visualRect(rows()->index(0, 0)).center());
    EXPECT_TRUE(copy->isEnabled());
    menu->close();
    EXPECT_TRUE(VLTest::copies([&] { copy->trigger(); }, "Bob: copy me"));
}

// A line or a notice of up to 20 characters, Latin or Chinese, takes one line of the list in the
// program's font, also when it arrived while the list was hidden.
TEST_F(ChatPanelTest, ShortMessagesTakeOneLine) {
    // The font belongs to the whole application; it is saved here and restored at the end for the
    // tests that follow.
    const QFont before = QApplication::font();
    QFont program(QStringLiteral("微软雅黑"));
    program.setPointSize(10);
    QApplication::setFont(program);
    const QStringList texts = {"Hello from Alice", "世界", "abcdefghij klmnopqrs",
                               "这是一条二十个字的中文消息来测试单行显示"};
    for (const QString& text : texts) {
        m_panel.chatmsg_received(incoming("Alice", text));
        // The same text again as super type 2, which the list draws as a notice.
        m_panel.chatmsg_received(incoming("Alice", text, 2));
        // Lets each message be handled while the list is still hidden, so its layout is exercised
        // before the panel has its final size.
        QTest::qWait(20);
    }
    m_panel.show_panel(true);
    QTest::qWait(50);
    auto* list = m_panel.findChild<QListView*>();
    const int line = QFontMetrics(QApplication::font()).height();
    for (int row = 0; row < rows()->rowCount(); ++row) {
        const QModelIndex index = rows()->index(row, 0);
        const bool notice = index.data(view::chat_super_type_role).toInt() == 2;
        // A notice's bubble has 5 pixels of room around its text; a Chinese line may stand a
        // pixel taller than a Latin one.
        EXPECT_LT(list->visualRect(index).height(), line * 3 / 2 + (notice ? 10 : 0))
            << index.data().toString().toStdString() << (notice ? " (notice)" : "");
    }
    VLTest::save_screenshot(&m_panel, "chat_short");
    QApplication::setFont(before);
}

TEST_F(ChatPanelTest, Screenshot) {
    AppWorld::get().stand_in().overrideHttp("/Velorin/chat/getChatList", kHistory);
    emit mediaboardsvc::instance()->on_join_room();
    // The rows must have arrived before the override is lifted, or the load might get another
    // answer.
    ASSERT_TRUE(VLTest::wait_until([&] { return rows()->rowCount() == 2; }));
    AppWorld::get().stand_in().overrideHttp("/Velorin/chat/getChatList", std::nullopt);
    m_panel.show_panel(true);
    m_panel.chatmsg_received(
        incoming("Bob", "a longer line that wraps below the sender's name in the list"));
    QTest::qWait(100);
    const QImage shot = VLTest::save_screenshot(&m_panel, "chat");
    // The saved image is in device pixels; dividing by the ratio gives the panel's logical size on
    // a scaled screen too.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(360, 278));
}

}  // namespace
