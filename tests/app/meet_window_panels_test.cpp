/*
 * Drives the meeting window's right-hand side panels, the cloud disk explorer and the meeting
 * minutes, mostly through button clicks, and checks where they appear, which buttons stay checked
 * and when the panels are gone. The tests start with open(), which fills in the room parameters,
 * enters the room, builds a MeetWindow over a fresh canvas and a recording board engine, and then
 * announces the join. After a click the panel is asked for again, because the window's accessor
 * turns null once the panel is closed. Teardown drops the window and runs the deferred deletes
 * before the base fixture is taken down.
 */
#include "app/board_fixture.h"
#include "app/meeting_window_art.h"
#include "app/minutes_fixture.h"
#include "app/panel_fixture.h"
#include "app/recording_board_engine.h"

#include "file/file_command_bar.h"
#include "file/file_explorer.h"
#include "menu/BrushMenu.h"
#include "model/treemodel.h"
#include "service/mediaboardsvc.h"
#include "service/whiteboardsvc.h"
#include "view/meeting_minutes_panel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"
#include "widget/commandbar.h"
#include "widget/meetauthoribar.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::whiteboardsvc;
using mardusk::velorin::view::meeting_minutes_panel;
using mardusk::velorin::widget::ButtonType;
using mardusk::velorin::widget::CommandWidget;
using mardusk::velorin::widget::file_explorer;
using mardusk::velorin::widget::MeetToolBar;
using mardusk::velorin::widget::MeetWindow;
using VLTest::AppWorld;

namespace {

// The meeting window of a joined board, whose side panels open from its buttons.
class MeetWindowPanelsTest : public VLTest::BoardTest {
protected:
    static void SetUpTestSuite() { init_meeting_window_art(); }

    // The panel art is registered ahead of the base set-up, so it is in place before a test builds
    // its window.
    void SetUp() override {
        VLTest::register_panel_art();
        BoardTest::SetUp();
    }
    // The window goes first because it was given a pointer to board; the deletions it leaves
    // pending are then run while the base fixture still stands.
    void TearDown() override {
        window.reset();
        VLTest::run_deferred_deletes();
        BoardTest::TearDown();
    }

    // u1, the local user, has the role; the window is built and the room joined.
    void open(int role, bool permission) {
        QJsonObject params = board_params();
        // toObject() returns a copy, so the edited info has to be written back into params before
        // the room is entered.
        QJsonObject info = params["meetingInfo"].toObject();
        info["onPermission"] = permission ? 1 : 0;
        info["members"] = QJsonArray{QJsonObject{{"accountId", "u1"}, {"modeRoleType", role}}};
        params["meetingInfo"] = info;
        params["userList"] = QJsonArray{QJsonObject{{"accountId", "u1"}}};
        // A fatal assertion returns from this helper alone, not from the calling test; if this one
        // fails, window is still null.
        ASSERT_TRUE(enter(params));
        canvas = new QWidget;
        window = std::make_unique<MeetWindow>(canvas, nullptr, &board);
        window->resize(MeetWindow::kNormalWidth, MeetWindow::kNormalHeight);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Emitted by hand once the window exists, so that its handlers are already connected when
        // the signal comes.
        emit mediaboardsvc::instance()->on_join_room();
        settle();
    }

    // Ten rounds, because handling one event may queue others, such as the layout after a show.
    // processEvents() does not dispatch deferred deletes, so the tests run those separately.
    static void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }

    CommandWidget* main_button(ButtonType type) const {
        return window->main_tool_bar()->right_bar()->find_button(type);
    }

    // The panel shows in the column right of the board, from the tool bar down.
    ::testing::AssertionResult in_right_column(QWidget* panel) const {
        settle();
        if (!panel || !panel->isVisible()) return ::testing::AssertionFailure() << "not shown";
        // Panel and canvas are both mapped into window coordinates, so they can be compared
        // whichever widgets are their parents.
        const QRect shown(panel->mapTo(window.get(), QPoint()), panel->size());
        const int canvasRight = canvas->mapTo(window.get(), QPoint(canvas->width(), 0)).x();
        // QRect::right() and bottom() are inclusive, hence the - 1. canvasRight is the first
        // column past the canvas, so a panel that starts exactly there passes and one that
        // overlaps the board fails.
        if (shown.right() != window->width() - 1 || shown.top() != MeetToolBar::kHeight ||
            shown.bottom() != window->height() - 1 || shown.left() < canvasRight)
            return ::testing::AssertionFailure() << "at " << shown.x() << "," << shown.y() << " "
                                                 << shown.width() << "x" << shown.height();
        return ::testing::AssertionSuccess();
    }

    QPointer<QWidget> canvas;
    // The order matters: members are destroyed in reverse, so window goes before board and board
    // before the engine it points to.
    VLTest::RecordingBoardEngine engine;
    whiteboardsvc board{&engine};
    std::unique_ptr<MeetWindow> window;
};

TEST_F(MeetWindowPanelsTest, TheCloudDiskAndTheMinutesTakeTurnsRightOfTheBoard) {
    open(1, false);
    CommandWidget* cloud = main_button(ButtonType::cloud_disk);
    CommandWidget* minutes = main_button(ButtonType::meeting_minutes);

    // The explorer takes the brush menu's place in the user's eye: that closes.
    window->main_tool_bar()->middle_bar()->find_button(ButtonType::pen_menu)->click();
    settle();
    ASSERT_TRUE(window->brush_menu()->isVisible());
    cloud->click();
    EXPECT_TRUE(in_right_column(window->explorer_panel()));
    EXPECT_TRUE(cloud->isChecked());
    EXPECT_TRUE(window->brush_menu()->isHidden());
    // The accessor turning null shows that the window let go of the panel; this QPointer turning
    // null shows that the object itself was deleted.
    QPointer<file_explorer> first = window->explorer_panel();
    cloud->click();
    VLTest::run_deferred_deletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window->explorer_panel(), nullptr);
    EXPECT_FALSE(cloud->isChecked());

    // Either panel closes the other before it opens.
    cloud->click();
    minutes->click();
    EXPECT_EQ(window->explorer_panel(), nullptr);
    EXPECT_FALSE(cloud->isChecked());
    EXPECT_TRUE(minutes->isChecked());
    ASSERT_TRUE(in_right_column(window->minutes_panel()));
    EXPECT_EQ(window->minutes_panel()->width(), meeting_minutes_panel::kWidth);
    cloud->click();
    EXPECT_EQ(window->minutes_panel(), nullptr);
    EXPECT_FALSE(minutes->isChecked());
    EXPECT_TRUE(in_right_column(window->explorer_panel()));

    // Each panel's own close unchecks its button, which then opens it again.
    window->explorer_panel()->command_bar()->close_button()->click();
    EXPECT_EQ(window->explorer_panel(), nullptr);
    EXPECT_FALSE(cloud->isChecked());
    minutes->click();
    ASSERT_NE(window->minutes_panel(), nullptr);
    // The clicked button belongs to the panel it closes, so the panel's deletion may still be
    // pending when click() returns, although the window has already dropped it.
    window->minutes_panel()->close_button()->click();
    EXPECT_EQ(window->minutes_panel(), nullptr);
    EXPECT_FALSE(minutes->isChecked());
    cloud->click();
    EXPECT_TRUE(in_right_column(window->explorer_panel()));

    // Leaving the permission mode closes the popups, the side panels among them.
    window->user_perm_mode_changed(false);
    EXPECT_EQ(window->explorer_panel(), nullptr);
    EXPECT_FALSE(cloud->isChecked());
    minutes->click();
    EXPECT_TRUE(in_right_column(window->minutes_panel()));
    window->user_perm_mode_changed(false);
    EXPECT_EQ(window->minutes_panel(), nullptr);
    EXPECT_FALSE(minutes->isChecked());
    // Closed panels can linger as children until their deferred deletion runs, which would spoil
    // the two counts below.
    VLTest::run_deferred_deletes();
    EXPECT_EQ(window->findChildren<meeting_minutes_panel*>().size(), 0);
    EXPECT_EQ(window->findChildren<file_explorer*>().size(), 0);
}

// A listener opens the minutes from the permission bar; their close unchecks that button, not
// the hidden tool bar's.
TEST_F(MeetWindowPanelsTest, MinutesCloseByTheButtonThatOpenedThem) {
    open(1, true);
    CommandWidget* own =
        window->authori_bar()->panel_bar()->find_button(ButtonType::meeting_minutes);
    ASSERT_TRUE(own->isVisible());
    own->click();
    ASSERT_TRUE(in_right_column(window->minutes_panel()));
    window->minutes_panel()->close_button()->click();
    EXPECT_EQ(window->minutes_panel(), nullptr);
    EXPECT_FALSE(own->isChecked());
    EXPECT_FALSE(main_button(ButtonType::meeting_minutes)->isChecked());
    // Opening again on one click shows that the button and the panel were left in step by the
    // close.
    own->click();
    EXPECT_NE(window->minutes_panel(), nullptr);
}

TEST_F(MeetWindowPanelsTest, TheCloudListKeepsTheServersReply) {
    open(1, false);
    AppWorld::get().stand_in().command(
        {{"cmd", "cloudDisk"}, {"files", {{{"name", "a.png"}, {"url", "http://f/a.png"}}}}});
    window->on_command_clicked(ButtonType::cloud_list, false);
    ASSERT_TRUE(VLTest::wait_until([&] { return !window->cloud_reply().isEmpty(); }));
    EXPECT_EQ(window->cloud_reply()["result"]["files"][0]["url"].toString(), "http://f/a.png");
}

// The minutes column as the user sees it, in "screenshots/minutes.png".
TEST_F(MeetWindowPanelsTest, TheMinutesLook) {
    // Served before the panel is opened, so that the minutes are ready when it asks.
    VLTest::serve_meeting_minutes();
    open(8, false);
    main_button(ButtonType::meeting_minutes)->click();
    meeting_minutes_panel* panel = window->minutes_panel();
    ASSERT_TRUE(in_right_column(panel));
    // The panel is there at once but its view may show later, so the texts are read only after
    // this wait.
    ASSERT_TRUE(VLTest::wait_until([&] { return panel->minutes_view()->isVisible(); }));
    // Written as a number, so that a change of meeting_minutes_panel::kWidth is noticed here.
    EXPECT_EQ(panel->width(), 435);
    EXPECT_EQ(panel->title()->text(), "会议纪要");
    EXPECT_EQ(panel->close_button()->text(), "关闭");
    auto* view = panel->minutes_view();
    EXPECT_EQ(view->subject()->placeholderText(), "请输入会议主题");
    EXPECT_EQ(view->subject()->text(), "周会");

    // The more icon shows in its 36-pixel column under the pointer.
    auto* tree = view->outline();
    EXPECT_EQ(tree->header()->sectionSize(1), 36);
    // Row 0, column 1: the icon's cell in the first row. The same cell moved down by its own
    // height must stay white, since the pointer is not on it.
    const QRect more = tree->visualRect(view->tree_model()->index(0, 1));
    EXPECT_TRUE(VLTest::hover_until_drawn(window.get(), tree, more));
    const QImage picture = VLTest::save_screenshot(window.get(), "minutes");
    EXPECT_EQ(VLTest::non_white_in(picture, window.get(), tree, more.translated(0, more.height())),
              0);
    // The panel's silver border runs down its left edge, beside the board (below the chat
    // panel's shadow).
    const int left = panel->mapTo(window.get(), QPoint()).x();
    EXPECT_EQ(left, window->width() - 435);
    EXPECT_EQ(QColor(picture.pixel(left, 500)), QColor("silver"));
}

}  // namespace
