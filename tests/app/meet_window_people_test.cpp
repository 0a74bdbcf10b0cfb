/*
 * Checks the chat panel with its buttons, speaking requests, the invitation dialog, and the
 * sharing and theme views of a joined meeting window. The fixture enters a room, builds the window
 * over a canvas painted in one known colour and emits the join signal. Tests then click tool bar
 * buttons or emit service signals, and wait for the widgets to follow. A modal dialog holds up the
 * call that opens it, so a polling timer started beforehand does its work from inside the dialog's
 * event loop.
 */
#include "app/meeting_window_art.h"
#include "app/panel_fixture.h"
#include "app/recording_board_engine.h"

#include "service/chatsvc.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"
#include "view/SharingView.h"
#include "view/chatpanel.h"
#include "view/invitation_view.h"
#include "view/notification_panel.h"
#include "view/settings_theme_view.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

using mardusk::velorin::service::chatsvc;
using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::service::whiteboardsvc;
using namespace mardusk::velorin::widget;
namespace view = mardusk::velorin::view;

namespace {

// The sharing test looks for this colour at the centre of a picture to tell the canvas snapshot
// from other labels.
const QColor kCanvasColour(10, 120, 200);

// Builds the JSON text of a chat message from u2. The message id is fixed, so two calls give
// messages with the same id.
QString chat_text(const QString& nick, const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"messageId", "m"},
                                                       {"message", text},
                                                       {"superType", 1},
                                                       {"accountId", "u2"},
                                                       {"nickName", nick}})
                                 .toJson());
}

// The host's meeting window in a room of four, joined, over a canvas of one colour.
class MeetWindowPeopleTest : public VLTest::PanelTest {
protected:
    void SetUp() override {
        init_meeting_window_art();
        PanelTest::SetUp();
        ASSERT_TRUE(enter(room_params()));
        auto* canvas = new QWidget;
        // Without this a child widget leaves its palette's window colour unpainted, and the
        // snapshot would not show it.
        canvas->setAutoFillBackground(true);
        QPalette palette = canvas->palette();
        palette.setColor(QPalette::Window, kCanvasColour);
        canvas->setPalette(palette);
        m_canvas = canvas;
        m_window = std::make_unique<MeetWindow>(canvas, nullptr, &m_board);
        m_window->resize(MeetWindow::kNormalWidth, MeetWindow::kNormalHeight);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        emit mediaboardsvc::instance()->on_join_room();
        QTest::qWait(50);
    }
    void TearDown() override {
        m_window.reset();
        VLTest::run_deferred_deletes();
        PanelTest::TearDown();
    }

    // Searches the three groups in turn and gives null if none has the button. Callers click the
    // result unchecked, so ask only for a button the bar holds.
    CommandWidget* main_button(ButtonType type) const {
        MeetToolBar* bar = m_window->main_tool_bar();
        for (CommandBar* group : {bar->left_bar(), bar->middle_bar(), bar->right_bar()})
            if (CommandWidget* found = group->find_button(type)) return found;
        return nullptr;
    }
    // Compares the named dynamic property, or the checked state when property is null. With no
    // chat buttons at all it would return true, which is why the count of four is worth checking
    // on its own.
    bool chat_buttons_are(const char* property, bool value) const {
        for (CommandWidget* chat : m_window->chat_buttons()) {
            const bool actual = property ? chat->property(property).toBool() : chat->isChecked();
            if (actual != value) return false;
        }
        return true;
    }
    QRect in_window(QWidget* widget) const {
        return QRect(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
    }

    // Declared engine, board, window, so that destruction runs the other way and no pointer handed
    // on outlives its target.
    VLTest::RecordingBoardEngine m_engine;
    whiteboardsvc m_board{&m_engine};
    QPointer<QWidget> m_canvas;
    std::unique_ptr<MeetWindow> m_window;
};

TEST_F(MeetWindowPeopleTest, ChatOpensTopRightWithItsFourButtonsCheckedUntilClosed) {
    view::chatpanel* chat = m_window->chat_panel();
    ASSERT_TRUE(chat->isVisible());
    EXPECT_TRUE(chat->is_expanded());
    const QRect board = in_window(m_canvas);
    // Flush with the window's right edge and level with the top of the canvas.
    EXPECT_EQ(in_window(chat), QRect(m_window->width() - view::chatpanel::kWidth, board.top(),
                                     view::chatpanel::kWidth, view::chatpanel::kExpandedHeight));
    EXPECT_EQ(m_window->chat_buttons().size(), 4u);
    EXPECT_TRUE(chat_buttons_are(nullptr, true));
    EXPECT_FALSE(m_window->requests_panel()->isVisible());

    chat->close_panel();
    EXPECT_TRUE(chat_buttons_are(nullptr, false));
}

TEST_F(MeetWindowPeopleTest, TheChatButtonsShowUnreadMessagesUntilThePanelIsExpanded) {
    view::chatpanel* chat = m_window->chat_panel();
    // The panel is open after the join, so this first click closes it.
    main_button(ButtonType::chat)->click();
    EXPECT_FALSE(chat->isVisible());
    EXPECT_TRUE(chat_buttons_are(nullptr, false));

    emit chatsvc::instance()->on_chatmsg_recvd(chat_text("Bob", "你好"));
    ASSERT_TRUE(VLTest::wait_until([&] { return chat->isVisible(); }));
    EXPECT_FALSE(chat->is_expanded());
    // Waited for separately, as the panel may be visible before it has its collapsed size.
    EXPECT_TRUE(VLTest::wait_until([&] {
        return chat->size() == QSize(view::chatpanel::kWidth, view::chatpanel::kCollapsedHeight);
    }));
    EXPECT_TRUE(VLTest::wait_until([&] { return chat_buttons_are("unread", true); }));

    // The panel is visible but collapsed here, so the click expands it instead of closing it, and
    // the unread marks go.
    main_button(ButtonType::chat)->click();
    EXPECT_TRUE(chat->is_expanded());
    EXPECT_TRUE(VLTest::wait_until([&] { return chat_buttons_are("unread", false); }));

    m_window->close_popups();
    EXPECT_FALSE(chat->isVisible());
    EXPECT_TRUE(chat_buttons_are(nullptr, false));
}

TEST_F(MeetWindowPeopleTest, SpeakingRequestsShowAtTheBottomCentre) {
    view::notification_panel* requests = m_window->requests_panel();
    emit meetingsvc::instance()->on_req_for_presenter(7, "u2");
    ASSERT_TRUE(VLTest::wait_until([&] { return requests->isVisible(); }));
    const QRect board = in_window(m_canvas);
    const QRect panel = in_window(requests);
    EXPECT_EQ(panel.width(), view::notification_panel::kWidth);
    EXPECT_EQ(panel.bottom(), board.bottom());
    // One pixel of slack for the rounding of integer centres.
    EXPECT_NEAR(panel.center().x(), m_window->rect().center().x(), 1);
}

TEST_F(MeetWindowPeopleTest, AddMemberRunsTheInvitationOverTheWholeWindow) {
    QPointer<view::invitation_view> shown;
    QRect geometry;
    QWidget* parent = nullptr;
    QTimer poll;
    // The click below does not return while the dialog runs, so the dialog is examined from this
    // timer. Parent and geometry are copied before close(), because the dialog is gone by the time
    // they are compared.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<view::invitation_view*>(QApplication::activeModalWidget());
        if (!dialog || shown) return;
        shown = dialog;
        parent = dialog->parentWidget();
        geometry = QRect(dialog->pos(), dialog->size());
        dialog->close();
    });
    poll.start(20);
    main_button(ButtonType::add_member)->click();
    EXPECT_EQ(parent, m_window.get());
    // pos() of a top-level dialog is in screen coordinates, so the window's corner is mapped to
    // the screen as well.
    EXPECT_EQ(geometry, QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
    EXPECT_TRUE(shown.isNull());
}

TEST_F(MeetWindowPeopleTest, AnInvitationGoesWithTheWindowItRunsOver) {
    auto* board = new QWidget;
    board->resize(400, 300);
    board->show();
    QPointer<view::invitation_view> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<view::invitation_view*>(QApplication::activeModalWidget());
        if (!dialog || shown) return;
        shown = dialog;
        // The board is left while the dialog runs.
        delete board;
    });
    poll.start(20);
    view::invitation_view::run(board);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(MeetWindowPeopleTest, SharingAndThemesCoverTheWindow) {
    main_button(ButtonType::share)->click();
    QPointer<view::SharingView> sharing = m_window->findChild<view::SharingView*>();
    ASSERT_FALSE(sharing.isNull());
    EXPECT_TRUE(VLTest::wait_until([&] { return sharing->geometry() == m_window->rect(); }));
    // The page shown is the canvas as it was at the click, in its proportions.
    const QImage taken = sharing->snapshot().toImage();
    // The snapshot is counted in device pixels and the canvas in logical ones, hence the ratio.
    EXPECT_EQ(taken.size(), m_canvas->size() * taken.devicePixelRatio());
    bool shown = false;
    for (QLabel* label : sharing->findChildren<QLabel*>()) {
        const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
        // Skips labels without a picture and those whose centre has another colour; at least one
        // must remain for the test to pass.
        if (image.isNull() || QColor(image.pixel(image.rect().center())) != kCanvasColour) continue;
        shown = true;
        // Scaling to whole pixels can shift the proportions a little, which the 0.02 allows for.
        EXPECT_NEAR(double(image.width()) / image.height(),
                    double(m_canvas->width()) / m_canvas->height(), 0.02);
    }
    EXPECT_TRUE(shown);
    sharing->close();
    // The deferred deletes are run at each poll, since the deletion may be posted only some time
    // after close().
    EXPECT_TRUE(VLTest::wait_until([&] {
        VLTest::run_deferred_deletes();
        return sharing.isNull();
    }));

    main_button(ButtonType::theme)->click();
    auto* themes = m_window->findChild<view::settings_theme_view*>();
    ASSERT_NE(themes, nullptr);
    EXPECT_TRUE(VLTest::wait_until([&] { return themes->geometry() == m_window->rect(); }));
    EXPECT_TRUE(themes->isVisible());
}

}  // namespace
