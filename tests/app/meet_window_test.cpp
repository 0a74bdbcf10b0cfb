/*
 * Exercises the meeting window as a whole: the bars for each role, the board tools, single view,
 * mini mode, screenshots, inserting and saving files, permissions and conference events. Tests
 * call open() with a role and a permission flag, usually then join(), and after that click
 * buttons, call slots or emit the signals of the board and the services. Results are read from the
 * widgets, from the calls the board engine recorded and from the list of statuses the window went
 * through. Modal dialogs are answered by timers set up before the call that opens them. One
 * screenshot test is also run in child processes under several scale factors.
 */
#include "app/board_fixture.h"
#include "app/board_tools_fixture.h"
#include "app/meet_window_fixture.h"
#include "app/recording_board_engine.h"
#include "app/recording_media_stack.h"

#include "conference/conference_service.h"
#include "core/hub/participant.h"
#include "core/hub/participant_registry.h"
#include "menu/BrushMenu.h"
#include "menu/DropdownToggleButton.h"
#include "menu/PageNavigationMenu.h"
#include "menu/PenPanel.h"
#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"
#include "support/source_path.h"
#include "util/app_paths.h"
#include "widget/MeetNavigationwidget.h"
#include "widget/commandbar.h"
#include "widget/meetauthoribar.h"
#include "widget/meetfiletitle.h"
#include "widget/meetheadinfo.h"
#include "widget/meetleftboard.h"
#include "widget/meetnavigationbar.h"
#include "widget/meetpresenterinfo.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"
#include "widget/native_layer.h"
#include "widget/participantbar.h"
#include "widget/screenshot_backdrop.h"
#include "widget/screenshot_confirm_dialog.h"
#include "widget/text_block_file_name.h"
#include "widget/textinput_dialog.h"
#include "widget/vlmeettipswnd.h"
#include "widget/vlvideoinputselectview.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <optional>
#include <thread>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::whiteboardsvc;
using namespace mardusk::velorin::widget;
using VLTest::MeetWindowTest;
using VLTest::OnModal;
using VLTest::requests_to;

namespace {

// Answers every modal box shown while it lives with the button of the given text, keeping the
// boxes' texts.
class ModalAnswer {
public:
    // Polls because the boxes are created deep inside the code being tested, where there is
    // nothing to connect to. The timer fires in the box's own event loop while the caller is held
    // up, so the object has to exist before the call that opens the box.
    explicit ModalAnswer(const QString& button) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box stays the active modal one for a moment after its answer.
            if (!box || !box->isVisible() || box->property("answered").toBool()) return;
            // A box without the wanted button is left alone, so two answers with different texts
            // can live side by side, as the test of a failing replace needs. The '&' that marks a
            // shortcut letter is removed before the comparison.
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text().remove('&') == button) {
                    texts << box->text();
                    // Text and mark are recorded before the click, so a later tick that still
                    // finds this box visible does not answer it twice.
                    box->setProperty("answered", true);
                    candidate->click();
                    return;
                }
            }
        });
        m_timer.start(20);
    }
    // In the order the boxes were answered; a box that had no matching button leaves no entry.
    QStringList texts;

private:
    QTimer m_timer;
};

TEST_F(MeetWindowTest, BuiltWithTheRoleBarsHiddenAndDeafUntilTheRoomIsJoined) {
    open(1, false);
    settle();
    EXPECT_TRUE(window->single_view_tool_bar()->isHidden());
    EXPECT_TRUE(window->file_title()->isHidden());
    EXPECT_TRUE(window->authori_bar()->isHidden());
    EXPECT_TRUE(window->presenter_info()->isHidden());
    EXPECT_TRUE(window->return_button()->isHidden());
    EXPECT_TRUE(window->brush_menu()->isHidden());
    EXPECT_TRUE(window->page_menu()->isHidden());
    EXPECT_TRUE(window->main_tool_bar()->isVisible());
    EXPECT_TRUE(window->navigation_bar()->isVisible());
    // The brush menu tells the board its starting pen.
    EXPECT_EQ(built_calls, QStringList({"setEditMode(0, 0)", "setInkStyle(0, #FF000000, 3)"}));

    // In a joined host's window these clicks open the navigator, switch the edit mode and turn the
    // page. Before the join they must leave no engine call, no status and no navigator.
    main_button(ButtonType::page_navigator)->click();
    main_button(ButtonType::eraser)->click();
    window->navigation_bar()->commandBar()->find_button(ButtonType::page_next)->click();
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join("; ").toStdString();
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(window->navigator_overlay(), nullptr);
}

// The board tools of the meeting window, as a host outside the permission mode uses them.
class MeetWindowToolsTest : public MeetWindowTest {
protected:
    void SetUp() override {
        MeetWindowTest::SetUp();
        open(8, false);
        join();
        // Cleared last, so that tests can compare the complete list of calls and see only what
        // they caused themselves.
        engine.calls.clear();
    }
    CommandWidget* single_button(ButtonType type) const {
        return window->single_view_tool_bar()->middle_bar()->find_button(type);
    }
    CommandWidget* page_button(ButtonType type) const {
        return window->navigation_bar()->commandBar()->find_button(type);
    }
    // The area under the tool bar, in the window.
    QRect board_area() const {
        // Reads the bar's current height; the area starts directly below the bar and takes the
        // rest of the window.
        return QRect(0, window->main_tool_bar()->height(), window->width(),
                     window->height() - window->main_tool_bar()->height());
    }
    static QRect in_window(QWidget* widget, QWidget* top) {
        return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size());
    }
    QString page_counter() const {
        return window->navigation_bar()->commandBar()->find_label(LabelType::page_counter)->text();
    }
};

TEST_F(MeetWindowToolsTest, ThePenButtonsOpenTheBrushMenuAndTheEraserClosesIt) {
    BrushMenu* menu = window->brush_menu();
    CommandWidget* pen = main_button(ButtonType::pen_menu);
    CommandWidget* eraser = main_button(ButtonType::eraser);
    pen->click();
    settle();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(pen->isChecked());
    // Top centre of the board area.
    const QRect at = in_window(menu, window.get());
    EXPECT_EQ(at.size(), QSize(BrushMenu::kWidth, BrushMenu::kHeight));
    EXPECT_EQ(at.top(), board_area().top());
    EXPECT_NEAR(at.center().x(), board_area().center().x(), 1);
    pen->click();
    EXPECT_TRUE(menu->isHidden());
    // Both clicks send the pen's edit mode, including the one that closes the menu.
    EXPECT_EQ(engine.calls, QStringList({"setEditMode(0, 0)", "setEditMode(0, 0)"}));

    // Opens the menu again and empties the log, so that the eraser's own call stands alone and its
    // closing of the menu can be seen.
    pen->click();
    engine.calls.clear();
    eraser->click();
    EXPECT_EQ(engine.calls, QStringList({"setEditMode(0, 1)"}));
    EXPECT_FALSE(pen->isChecked());
    EXPECT_TRUE(menu->isHidden());
    // Back to the pen: the eraser is released.
    pen->click();
    EXPECT_FALSE(eraser->isChecked());
    EXPECT_TRUE(menu->isVisible());
    window->on_close_popup_menus();
    EXPECT_TRUE(menu->isHidden());
    // The mini window keeps no menu over the board it no longer lets one draw on.
    pen->click();
    main_button(ButtonType::mini_mode)->click();
    settle();
    EXPECT_TRUE(window->in_mini_mode());
    EXPECT_TRUE(menu->isHidden());
    EXPECT_TRUE(window->navigation_bar()->isHidden());
}

TEST_F(MeetWindowToolsTest, TheSingleViewPenAlwaysLeavesTheMenuShown) {
    emit board.on_enter_single_view_mode("w", "a.pdf",
                                         mardusk::velorin::service::single_view_document, 1, 3, {});
    settle();
    CommandWidget* pen = single_button(ButtonType::pen);
    // Three clicks, because a plain toggle would pass the first one and hide the menu on the
    // second. The pen button of the main bar does toggle, as the test before this shows.
    for (int click = 0; click < 3; ++click) {
        pen->click();
        EXPECT_TRUE(window->brush_menu()->isVisible()) << click;
        EXPECT_TRUE(pen->isChecked()) << click;
    }
    single_button(ButtonType::single_eraser)->click();
    EXPECT_TRUE(window->brush_menu()->isHidden());
    EXPECT_FALSE(pen->isChecked());
}

TEST_F(MeetWindowToolsTest, TheHighlighterRestylesBothPenButtons) {
    // The two pen buttons sit on different bars but share one brush menu, so a choice made there
    // has to restyle both, whichever bar is on show.
    CommandWidget* pens[] = {main_button(ButtonType::pen_menu), single_button(ButtonType::pen)};
    for (CommandWidget* pen : pens) EXPECT_FALSE(pen->property("highlighter").toBool());
    window->brush_menu()->highlighterButton()->click();
    for (CommandWidget* pen : pens) {
        EXPECT_TRUE(pen->property("highlighter").toBool());
        EXPECT_TRUE(pen->isChecked());
    }
    window->brush_menu()->inkButton()->click();
    for (CommandWidget* pen : pens) EXPECT_FALSE(pen->property("highlighter").toBool());
    // Each choice sends the edit mode and then the style. Colours are in Qt's #AARRGGBB form: the
    // 80 in #80FF0000 is an alpha of 128 out of 255, so the highlighter lets the board show
    // through, while the FF of the ink is opaque.
    EXPECT_EQ(engine.calls, QStringList({"setEditMode(0, 0)", "setInkStyle(1, #80FF0000, 22)",
                                         "setEditMode(0, 0)", "setInkStyle(0, #FF000000, 3)"}));
}

TEST_F(MeetWindowToolsTest, ThePageBarFollowsTheBoardAndTurnsItsPages) {
    // Until the engine shows the board's page the status holds only its defaults: no number.
    ASSERT_EQ(board.current_page(), 1);
    ASSERT_EQ(board.page_count(), 0);
    EXPECT_EQ(page_counter(), "");
    board.update_page_number(2, 5);
    settle();
    // The two trailing spaces are part of the label's text.
    EXPECT_EQ(page_counter(), "2/5  ");
    page_button(ButtonType::page_next)->click();
    page_button(ButtonType::page_prev)->click();
    page_button(ButtonType::page_new)->click();
    // The three clicks arrive in order as command 6 for the next page, 7 for the previous one and
    // 12 for a new one, each with an empty argument.
    EXPECT_EQ(engine.calls,
              QStringList({"sendUICommand(6, )", "sendUICommand(7, )", "sendUICommand(12, )"}));

    // A listener has no page bar; the single view has the document's pager instead.
    mediaboardsvc::instance()->self_user()->set_role(1);
    emit window->send_wind_status_changed(status_listener);
    settle();
    EXPECT_TRUE(window->navigation_bar()->isHidden());
    emit window->send_wind_status_changed(status_member);
    settle();
    EXPECT_TRUE(window->navigation_bar()->isVisible());
    // Of the three kinds shown, just the document gets the pager. The label is set to 3/12 in
    // every case, so its text holds even while the menu stays hidden.
    const struct {
        mardusk::velorin::service::single_view_type type;
        bool pager;
    } cases[] = {
        {mardusk::velorin::service::single_view_document, true},
        {mardusk::velorin::service::single_view_image, false},
        {mardusk::velorin::service::single_view_live_video, false},
    };
    for (const auto& c : cases) {
        emit board.on_enter_single_view_mode("w", "a", c.type, 3, 12, {});
        settle();
        EXPECT_TRUE(window->navigation_bar()->isHidden()) << c.type;
        EXPECT_EQ(window->page_menu()->isVisible(), c.pager) << c.type;
        EXPECT_EQ(window->page_menu()->pageLabel()->text(), "3/12") << c.type;
        // Leaves single view between the cases, so that each starts with the page bar back and the
        // pager hidden.
        window->leave_single_mode(false);
        settle();
        EXPECT_TRUE(window->page_menu()->isHidden()) << c.type;
        EXPECT_TRUE(window->navigation_bar()->isVisible()) << c.type;
    }
}

TEST_F(MeetWindowToolsTest, TheNavigatorCoversTheBoardAreaAndGoesToACell) {
    QJsonArray pages;
    // Twenty-five pages make three grid pages in the navigator, which is where the "1/3" below
    // comes from.
    for (int i = 1; i <= 25; ++i) pages.append(QJsonObject{{"pageId", QString("p%1").arg(i)}});
    // The engine hands its page list over as JSON text; it has to be set before the navigator
    // opens.
    engine.page_summaries = QJsonDocument(pages).toJson().toStdString();
    board.update_page_number(1, 25);
    engine.calls.clear();
    main_button(ButtonType::page_navigator)->click();
    settle();
    MeetNavigationwidget* navigator = window->navigator_overlay();
    ASSERT_NE(navigator, nullptr);
    EXPECT_TRUE(window->main_tool_bar()->isHidden());
    EXPECT_EQ(navigator->gridLabel()->text(), "1/3");
    // The tool bar is gone, so the board area is the whole window.
    EXPECT_EQ(in_window(navigator, window.get()), window->rect());

    // The click on the cell at index 7 of the first grid is expected as command 8 with argument 7.
    // The navigator then closes by itself and the tool bar returns.
    QWidget* seventh = navigator->stack()->gridPage(0)->cells().at(7);
    QTest::mouseClick(seventh, Qt::LeftButton);
    settle();
    EXPECT_EQ(engine.calls.last(), "sendUICommand(8, 7)");
    EXPECT_EQ(window->navigator_overlay(), nullptr);
    EXPECT_TRUE(window->main_tool_bar()->isVisible());
}

// The tool bar and the page bar wait under the open navigator; a status that changes meanwhile
// decides whether they are back once the navigator closes.
TEST_F(MeetWindowToolsTest, TheBarsWaitUnderTheNavigatorForTheStatusOfItsClosing) {
    // In the third case the status goes to listener and then to member while the navigator is
    // open. Both bars stay hidden through both changes, and the last status decides: they are back
    // after the close. With the listener status alone they stay away.
    const struct {
        std::vector<windowStatus> meanwhile;
        bool barsAfter;
    } cases[] = {
        {{}, true},
        {{status_listener}, false},
        {{status_listener, status_member}, true},
    };
    const auto bars = [this] {
        return std::vector<QWidget*>{window->main_tool_bar(), window->navigation_bar()};
    };
    for (const auto& c : cases) {
        main_button(ButtonType::page_navigator)->click();
        settle();
        MeetNavigationwidget* navigator = window->navigator_overlay();
        ASSERT_NE(navigator, nullptr);
        for (windowStatus status : c.meanwhile) {
            // The role stays at 1 when a member status follows, and is put back to 8 at the end of
            // the case.
            if (status == status_listener) mediaboardsvc::instance()->self_user()->set_role(1);
            emit window->send_wind_status_changed(status);
            settle();
            for (QWidget* bar : bars()) EXPECT_TRUE(bar->isHidden()) << status;
        }
        navigator->button(ButtonType::navi_close)->click();
        settle();
        EXPECT_EQ(window->navigator_overlay(), nullptr);
        for (QWidget* bar : bars())
            EXPECT_EQ(bar->isVisible(), c.barsAfter)
                << c.meanwhile.size() << " " << bar->metaObject()->className();
        // Back to the host's bars for the next case.
        mediaboardsvc::instance()->self_user()->set_role(8);
        emit window->send_wind_status_changed(status_host);
        settle();
        // Fatal, since the next case would prove nothing if it began with the bars missing.
        for (QWidget* bar : bars()) ASSERT_TRUE(bar->isVisible());
    }
}

TEST_F(MeetWindowToolsTest, TextInputOpensANewBlockOverTheWholeWindow) {
    QRect dialogArea;
    // Has to exist before the click, which does not return until the dialog has been answered.
    OnModal<textinput_dialog> typing([&](textinput_dialog* dialog) {
        dialogArea = QRect(dialog->pos(), dialog->size());
        EXPECT_EQ(dialog->sizeLabel()->text(), "40");
        EXPECT_TRUE(dialog->deleteButton()->isHidden());
        dialog->editor()->setPlainText("abc");
        dialog->acceptButton()->click();
    });
    main_button(ButtonType::text_input)->click();
    ASSERT_TRUE(typing.seen());
    EXPECT_EQ(dialogArea, QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    ASSERT_EQ(engine.calls.size(), 1);
    // The first argument is a new 36-character id of hex digits and hyphens. The last two numbers
    // are matched as digits only, while text, colours and font size must agree exactly; the alpha
    // of 00 makes the background transparent.
    const QRegularExpression call(
        "^insertText\\([0-9a-f-]{36}, abc, #ff000000, #00f2f2f2, 40, \\d+, \\d+\\)$");
    EXPECT_TRUE(call.match(engine.calls[0]).hasMatch()) << engine.calls[0].toStdString();
}

TEST_F(MeetWindowToolsTest, TheBoardsTextBlocksAreRenderedEditedAndResized) {
    const QString file =
        mardusk::velorin::util::cache_dir() + "2202c39a760c0ff6d0043eb66f245e16.png";
    // Removed first, so that finding the file afterwards proves it was drawn now and not left in
    // the cache by an earlier run.
    QFile::remove(file);
    // Another participant's new block: the same picture as if written here.
    emit board.on_new_text_block_received("b1", "abc", "#ff000000", "#00f2f2f2", 40);
    settle();
    EXPECT_FALSE(QImage(file).isNull());
    EXPECT_TRUE(engine.calls.isEmpty());

    // Removed again, because a changed font size has to draw the block anew. The size of that new
    // picture is what the engine must be told, together with the id w1 from the signal.
    QFile::remove(file);
    emit board.on_font_size_changed("b1", "abc", "#ff000000", "#00f2f2f2", 40, "w1");
    settle();
    const QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(engine.calls, QStringList{QString("updateText(b1, abc, #ff000000, #00f2f2f2, 40, "
                                                "%1, %2, w1)")
                                            .arg(picture.width())
                                            .arg(picture.height())});

    // A block from elsewhere too large to draw is neither drawn nor resized.
    engine.calls.clear();
    emit board.on_font_size_changed("b1", QString("abc\n").repeated(1000), "#ff000000", "#00f2f2f2",
                                    80, "w1");
    settle();
    EXPECT_TRUE(engine.calls.isEmpty());

    // A block of 10 MB from elsewhere is never laid out: it shows as refused, at a small fixed
    // size, and is not opened for editing.
    const QString huge(10 << 20, QChar('x'));
    // The cache name is computed from text, colours and font size, so the test can find the
    // picture without being told where it went.
    const QString hugeFile =
        text_block_file_name(huge, QColor("#ff000000"), QColor("#00f2f2f2"), 40);
    QFile::remove(hugeFile);
    emit board.on_new_text_block_received("b3", huge, "#ff000000", "#00f2f2f2", 40);
    settle();
    EXPECT_EQ(QImage(hugeFile).size(), QSize(160, 60));
    {
        // Closes a dialog should one appear, so that a wrong opening shows up in seen() and does
        // not leave the test hanging. The scope ends it before the editing dialog further down,
        // which it would otherwise close as well.
        OnModal<textinput_dialog> none([](textinput_dialog* dialog) { dialog->close(); });
        emit board.on_update_text_block_received("b3", huge, "#ff000000", "#00f2f2f2", 40, "w1");
        settle();
        EXPECT_FALSE(none.seen());
    }
    QFile::remove(hugeFile);

    OnModal<textinput_dialog> editing([&](textinput_dialog* dialog) {
        EXPECT_EQ(dialog->editor()->toPlainText(), "hello");
        EXPECT_EQ(dialog->sizeLabel()->text(), "80");
        // The block's colour #ff2962ff must come up as the checked button with id 3, and size 80
        // as the label's text, so the dialog starts from the block's own style.
        EXPECT_EQ(dialog->colorGroup().checkedId(), 3);
        EXPECT_FALSE(dialog->deleteButton()->isHidden());
        dialog->cancelButton()->click();
    });
    emit board.on_update_text_block_received("b2", "hello", "#ff2962ff", "#00f2f2f2", 80, "w2");
    // Waited for, as the dialog need not open within the emit. It is cancelled, so no call may
    // reach the engine.
    ASSERT_TRUE(VLTest::wait_until([&] { return editing.seen(); }));
    settle();
    EXPECT_TRUE(engine.calls.isEmpty());
}

TEST_F(MeetWindowToolsTest, UnderThePermissionModeTheToolsAreThePresenters) {
    // Set on the room directly with no status signal, so the host's bars stay up and the clicks
    // get through to the commands, which then have to refuse on their own.
    mediaboardsvc::instance()->current_room()->set_permission_mode(true);
    for (ButtonType kind : {ButtonType::page_navigator, ButtonType::text_input}) {
        OnModal<textinput_dialog> none([](textinput_dialog* dialog) { dialog->close(); });
        main_button(kind)->click();
        settle();
        EXPECT_FALSE(none.seen()) << static_cast<int>(kind);
        EXPECT_EQ(tip_texts(),
                  QStringList{QStringLiteral("当前处于权限控制模式下，只有主讲人可以操作")});
    }
    EXPECT_EQ(window->navigator_overlay(), nullptr);
    EXPECT_TRUE(window->main_tool_bar()->isVisible());
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join("; ").toStdString();
}

TEST_F(MeetWindowTest, AHostJoinsWithTheHostBarsAndFollowsTheRoleChanges) {
    open(8, false);
    join();
    EXPECT_EQ(statuses, std::vector<windowStatus>{status_host});
    EXPECT_EQ(window->saved_status(), status_host);
    EXPECT_TRUE(main_button(ButtonType::permission)->isVisible());
    EXPECT_TRUE(main_button(ButtonType::add_member)->isVisible());
    EXPECT_FALSE(main_button(ButtonType::speaking)->isVisible());
    EXPECT_FALSE(main_button(ButtonType::start_meeting)->isVisible());
    EXPECT_TRUE(left_button(ButtonType::mic)->isVisible());
    // The room does not carry live video.
    EXPECT_FALSE(left_button(ButtonType::video)->isVisible());
    EXPECT_EQ(main_button(ButtonType::permission)->size(), QSize(125, 36));
    EXPECT_EQ(main_button(ButtonType::add_member)->size(), QSize(24, 24));

    // The two role changes happen under the permission mode. Role 10 ends as a host who is not
    // presenting; role 12 is reported first as presenter and then as host, and that second status
    // gives the host's bars back.
    mediaboardsvc::instance()->current_room()->set_permission_mode(true);
    auto* meeting = mardusk::velorin::service::meetingsvc::instance();
    const struct {
        int role;
        std::vector<windowStatus> expected;
    } cases[] = {
        {10, {status_host_not_presenter}},
        // A host who presents again gets the host's bars.
        {12, {status_presenter, status_host}},
    };
    for (const auto& c : cases) {
        statuses.clear();
        emit meeting->on_user_role_changed("u1", c.role);
        settle();
        EXPECT_EQ(statuses, c.expected) << c.role;
    }
    EXPECT_TRUE(window->main_tool_bar()->isVisible());
    EXPECT_TRUE(window->presenter_info()->isHidden());
}

TEST_F(MeetWindowTest, MembersJoinByThePermissionMode) {
    // Role 1 in both cases: under the permission mode the user joins as a listener, outside it as
    // a member.
    const struct {
        bool permission;
        bool liveStream;
        windowStatus expected;
    } cases[] = {{true, false, status_listener}, {false, true, status_member}};
    for (const auto& c : cases) {
        open(1, c.permission, c.liveStream);
        join();
        EXPECT_EQ(statuses, std::vector<windowStatus>{c.expected});
        statuses.clear();
        // The window is dropped before the session is closed, so that the next open() starts
        // afresh instead of meeting a window from the round before.
        window.reset();
        mediaboardsvc::instance()->close();
    }
    open(1, true);
    join();
    EXPECT_TRUE(window->authori_bar()->isVisible());
    EXPECT_FALSE(window->main_tool_bar()->isVisible());
    EXPECT_EQ(window->authori_bar()->height(), MeetAuthoriBar::kHeight);
    CommandWidget* speaking =
        window->authori_bar()->speaking_bar()->find_button(ButtonType::speaking_state);
    EXPECT_TRUE(speaking->isVisible());
    EXPECT_EQ(speaking->size(), QSize(70, 30));
}

TEST_F(MeetWindowTest, AListenerInSingleViewLeavesItAndKeepsTheListenerBars) {
    open(1, true);
    join();
    emit board.on_enter_single_view_mode(
        "w", "报告.pdf", mardusk::velorin::service::single_view_image, 1, 3, {5, 11});
    settle();
    EXPECT_TRUE(window->in_single_view());
    statuses.clear();
    emit window->send_wind_status_changed(status_listener);
    settle();
    EXPECT_FALSE(window->in_single_view());
    // The requested listener status comes first, leaving single view reports normal on the way,
    // and listener then follows once more. That last step is what leaves the window with the
    // listener's bars and not the normal ones.
    EXPECT_EQ(statuses,
              (std::vector<windowStatus>{status_listener, status_normal, status_listener}));
    EXPECT_TRUE(window->authori_bar()->isVisible());
    EXPECT_TRUE(window->single_view_tool_bar()->isHidden());
    EXPECT_TRUE(engine.calls.contains("exitSingleView()"));
}

TEST_F(MeetWindowTest, SingleViewShowsTheElidedFileTitle) {
    open(8, false);
    join();
    // Six characters twenty times over plus ".pdf" make 124, too long for the strip.
    const QString title = QString("很长的文件名").repeated(20) + ".pdf";
    emit board.on_enter_single_view_mode("w", title,
                                         mardusk::velorin::service::single_view_document, 1, 3, {});
    settle();
    EXPECT_TRUE(window->single_view_tool_bar()->isVisible());
    EXPECT_FALSE(window->main_tool_bar()->isVisible());
    EXPECT_FALSE(window->left_board()->isVisible());
    MeetFileTitle* strip = window->file_title();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->height(), MeetFileTitle::kHeight);
    Labelwidget* name = strip->command_bar()->find_label(LabelType::file_name);
    // The expected text is worked out with the label's own font metrics, so the test does not
    // depend on which font is installed.
    EXPECT_EQ(name->text(),
              name->fontMetrics().elidedText(title, Qt::ElideMiddle, MeetWindow::kTitleWidth));
    // U+2026 is the ellipsis. Its presence proves the title really was shortened; a title that
    // fitted would satisfy the comparison above without testing anything.
    EXPECT_TRUE(name->text().contains(QChar(0x2026)));
    EXPECT_GE(name->width(), 300);
    EXPECT_LE(name->width(), 450);

    window->single_view_tool_bar()->right_bar()->find_button(ButtonType::quit_single_mode)->click();
    settle();
    EXPECT_FALSE(window->in_single_view());
    EXPECT_TRUE(window->main_tool_bar()->isVisible());
    EXPECT_TRUE(window->file_title()->isHidden());
}

// The conference's troubles reach the window through the host-command layer: a minimised
// conference window is only told; a video that cannot be decoded or a lost connection ends the
// visit, closing a notice still open first. A second entry connects nothing twice.
TEST_F(MeetWindowTest, TheConferencesTroublesAreToldAndTwoOfThemEndTheVisit) {
    open(8, false);
    join();
    join();
    auto* host = native_layer::instance();
    QSignalSpy left(host, &native_layer::on_leave_mediaboard);
    // Empty until the minimised notice is up. Created earlier, it would press that notice's OK
    // itself, and the test could not show that the decoding error closes an open notice.
    std::optional<ModalAnswer> answers;
    QString notice;
    OnModal<QMessageBox> minimised([&](QMessageBox* box) {
        notice = box->text();
        answers.emplace("OK");
        // Raised while the first notice is still modal. The second box then runs nested inside
        // this emit, and the answer created just above presses its button.
        emit host->on_video_render_error();
    });
    emit host->on_video_window_minimize();
    EXPECT_EQ(notice, QStringLiteral("窗口最小化，没有窗口视频"));
    EXPECT_FALSE(window->notice_box()->isVisible());
    ASSERT_TRUE(answers);
    emit host->on_network_disconnect_error();
    EXPECT_EQ(answers->texts,
              QStringList({QStringLiteral("视频解码失败，需要离开会议重新进入"),
                           QStringLiteral("webrtc 网络断连，需要离开会议重新进入")}));
    // One departure each for the decoding error and the lost connection, none for the minimised
    // window. Handlers connected twice by the second join would raise this count.
    EXPECT_EQ(left.count(), 2);
}

// Asked for, the tiles are filled again from the room's users.
TEST_F(MeetWindowTest, TheHeadUpdateRefillsTheTilesFromTheRoom) {
    open(8, false);
    join();
    ParticipantBar* bar = window->left_board()->participant_bar();
    const auto ann = mediaboardsvc::instance()->current_room()->find_user("u2");
    ASSERT_TRUE(ann);
    // Joining may or may not have given Ann a tile already, so one is added only if it is missing.
    if (!bar->find_tile("u2")) bar->add_user(ann);
    ann->set_nickname("Anna");
    // Renaming the user does not reach the tile by itself; its record keeps the old name until the
    // refill is asked for.
    EXPECT_EQ(bar->find_tile("u2")->record()["nickName"], "Ann");
    emit window->send_update_user_head();
    settle();
    EXPECT_EQ(bar->find_tile("u2")->record()["nickName"], "Anna");
}

TEST_F(MeetWindowTest, MiniModeIsASmallWindowOnTopAtTheScreensRightEdge) {
    open(8, false);
    join();
    // The board window's own minimum (the root widget gives it one).
    window->setMinimumSize(300, 300);
    window->move(40, 30);
    settle();
    const QPoint before = window->pos();
    main_button(ButtonType::mini_mode)->click();
    settle();
    ASSERT_TRUE(window->in_mini_mode());
    EXPECT_EQ(window->size(), QSize(MeetWindow::kMiniWidth, MeetWindow::kMiniHeight));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed size";
    const QRect screen = QApplication::desktop()->screenGeometry(window.get());
    // QRect::right() is the last column inside the screen. On a screen 1280 wide starting at 0
    // that is 1279, so the small window's own last column is 1278.
    EXPECT_EQ(window->pos(), QPoint(screen.right() - MeetWindow::kMiniWidth, 0));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(canvas->isEnabled());
    EXPECT_TRUE(window->return_button()->isVisible());
    EXPECT_EQ(window->return_button()->toolTip(), QStringLiteral("返回普通模式"));
    EXPECT_FALSE(window->main_tool_bar()->isVisible());

    // Asked again while small: nothing moves.
    emit window->send_wind_status_changed(status_mini);
    settle();
    EXPECT_EQ(window->size(), QSize(MeetWindow::kMiniWidth, MeetWindow::kMiniHeight));

    window->return_button()->click();
    settle();
    EXPECT_FALSE(window->in_mini_mode());
    // Everything mini mode changed is undone: size, minimum, the always-on-top flag and the
    // disabled canvas.
    EXPECT_EQ(window->size(), QSize(MeetWindow::kNormalWidth, MeetWindow::kNormalHeight));
    EXPECT_EQ(window->minimumSize(), QSize(300, 300));
    // QWIDGETSIZE_MAX is Qt's value for no upper limit, so this shows the fixed size was lifted.
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(window->saved_position(), before);
    EXPECT_TRUE(canvas->isEnabled());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->main_tool_bar()->isVisible());
    EXPECT_TRUE(window->return_button()->isHidden());
}

TEST_F(MeetWindowTest, LeavingMiniModeInSingleViewReturnsToIt) {
    open(8, false);
    join();
    main_button(ButtonType::mini_mode)->click();
    settle();
    // Single view begins while the window is small. Its tool bar must stay hidden for now, but the
    // window has to remember where to return to.
    emit board.on_enter_single_view_mode("w", "a.png", mardusk::velorin::service::single_view_image,
                                         0, 0, {});
    settle();
    EXPECT_FALSE(window->single_view_tool_bar()->isVisible());
    statuses.clear();
    window->return_button()->click();
    settle();
    // The return goes straight to single view, without a normal status in between that would flash
    // the main bars.
    EXPECT_EQ(statuses, std::vector<windowStatus>{status_single_view});
    EXPECT_TRUE(window->single_view_tool_bar()->isVisible());
}

TEST_F(MeetWindowTest, BoardCommandsUnderThePermissionModeAreThePresentersOnly) {
    // The host is refused as well.
    open(8, true);
    join();
    // The texts are compared character by character: the tip for page_new has an ASCII comma where
    // the next four have a full-width one, and delete_widget has a wording of its own.
    const struct {
        ButtonType kind;
        const char* tip;
    } cases[] = {
        {ButtonType::page_new, "当前处于权限控制模式下,只有主讲人可以操作"},
        {ButtonType::page_next, "当前处于权限控制模式下，只有主讲人可以操作"},
        {ButtonType::page_prev, "当前处于权限控制模式下，只有主讲人可以操作"},
        {ButtonType::image, "当前处于权限控制模式下，只有主讲人可以操作"},
        {ButtonType::screenshot, "当前处于权限控制模式下，只有主讲人可以操作"},
        {ButtonType::delete_widget, "当前处于权限控制模式下，您无法操作"},
    };
    for (const auto& c : cases) {
        window->on_command_clicked(c.kind, false);
        EXPECT_EQ(tip_texts(), QStringList{QString::fromUtf8(c.tip)}) << static_cast<int>(c.kind);
    }
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join("; ").toStdString();

    // Role 12 is a host who presents. The same command now raises no tip and reaches the engine,
    // so the refusals above came from the role and not from the command.
    mediaboardsvc::instance()->self_user()->set_role(12);
    window->on_command_clicked(ButtonType::page_new, false);
    EXPECT_TRUE(tip_texts().isEmpty());
    EXPECT_EQ(engine.calls.size(), 1);
}

// The left board's video button offers the sources while the conference has none open; the
// speaker button only sets the conference's flag.
// Answers the video source dialog of the next click on the button with `choose`, once it is the
// modal window; how many sources it offered, -1 when it never came.
int answer_video_dialog(CommandWidget* video,
                        const std::function<void(VLVideoInputSelectView*)>& choose) {
    int offered = -1;
    QPointer<VLVideoInputSelectView> asked;
    QTimer answer;
    // Runs inside the dialog's event loop, while the click further down has not yet returned.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<VLVideoInputSelectView*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the choice is made, so that no later tick handles the same dialog while
        // it closes.
        answer.stop();
        offered = dialog->sourceCount();
        asked = dialog;
        // The button must stay down for as long as the question is open.
        EXPECT_TRUE(video->isChecked());
        choose(dialog);
    });
    answer.start(20);
    video->click();
    // Outside an event loop nothing delivers deferred deletes, so they are sent by hand; only then
    // can the QPointer show that the dialog was destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(asked.isNull()) << "each click's dialog goes once closed";
    return offered;
}

TEST_F(MeetWindowTest, TheVideoButtonOffersTheSourcesAndSharesTheOneChosen) {
    auto media = std::make_shared<VLTest::recording_media_stack>();
    velorin::conference::conference_service conference(media, "0123456789abcdef0123456789abcdef");
    open(8, false);
    window->set_conference(&conference);
    join();
    CommandWidget* video = left_button(ButtonType::video);
    ASSERT_NE(video, nullptr);

    const int offered = answer_video_dialog(
        video, [](VLVideoInputSelectView* dialog) { dialog->onCancelClicked(); });
    EXPECT_EQ(offered, 2) << "the whole screen and one window, no camera";
    EXPECT_FALSE(video->isChecked());
    // Command 14 goes out although the choice was cancelled.
    EXPECT_EQ(engine.calls, QStringList{"sendUICommand(14, )"});

    // In the channel, with a camera: chosen, it is shared; the next click stops it.
    conference.join_channel("chan");
    media->cameras = {{"Cam A", "id-a"}};
    // The button offers the cameras last found; the search runs beside the GUI.
    ASSERT_TRUE(VLTest::wait_until([&] { return conference.get_camera_list().size() == 1; }));
    // Three sources now: the screen and the window as before, plus the camera just found. Index 0
    // counts among the cameras, so it picks Cam A.
    EXPECT_EQ(answer_video_dialog(
                  video, [](VLVideoInputSelectView* dialog) { dialog->onCameraClicked(0); }),
              3);
    EXPECT_TRUE(conference.has_video_source());
    EXPECT_TRUE(video->isChecked());
    engine.calls.clear();
    // With a source open the click asks nothing. It drops the source, releases the button and
    // sends command 15.
    video->click();
    EXPECT_FALSE(conference.has_video_source());
    EXPECT_FALSE(video->isChecked());
    EXPECT_EQ(engine.calls, QStringList{"sendUICommand(15, )"});

    // The argument given with mute_audio must show up unchanged in is_video_enabled().
    for (const bool open : {false, true}) {
        window->on_command_clicked(ButtonType::mute_audio, open);
        EXPECT_EQ(conference.is_video_enabled(), open);
    }
}

// A capture: the board window hides, the screen freezes under a backdrop, a dragged rectangle is
// confirmed or dropped.
class ScreenshotTest : public MeetWindowTest {
protected:
    void SetUp() override {
        MeetWindowTest::SetUp();
        // Something of a known colour on the screen to cut out.
        marker.setWindowFlags(Qt::FramelessWindowHint);
        marker.setStyleSheet("background-color: rgb(0, 200, 0);");
        // Covers x 1000 to 1199 and y 400 to 599. The rectangle confirmed in the next test, (1050,
        // 450) to (1150, 520), lies wholly inside, so its cut must be one solid colour.
        marker.setGeometry(1000, 400, 200, 200);
        marker.show();
        open(8, false);
        join();
        window->move(0, 0);
    }

    // Clicks the button, then waits out the hidden window's delay: the backdrop of the one screen.
    screenshot_backdrop* start() {
        main_button(ButtonType::screenshot)->click();
        EXPECT_FALSE(window->isVisible());
        // The results of the two waits are not looked at here. If no backdrop comes, or more than
        // one, the function returns null, so callers have to assert on the pointer before using
        // it.
        VLTest::wait_until([&] { return !window->screenshot_backdrops().empty(); }, 5000);
        if (window->screenshot_backdrops().size() != 1) return nullptr;
        screenshot_backdrop* backdrop = window->screenshot_backdrops()[0];
        VLTest::wait_until([&] { return backdrop->isVisible(); }, 5000);
        return backdrop;
    }

    // Presses, moves and releases the button over the backdrop; `answer` runs once the
    // confirmation bar is the modal window.
    static void drag(screenshot_backdrop* backdrop, QPoint from, QPoint to,
                     std::function<void(screenshot_confirm_dialog*)> answer = {}) {
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // sendEvent() delivers at once, so the backdrop has dealt with the press before the
            // move arrives. The event carries the position both within the backdrop and on the
            // screen.
            QMouseEvent event(type, at, backdrop->mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(backdrop, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        // Started before the release, because the release is what opens the confirmation bar and
        // it does not return until the bar has been answered.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog =
                qobject_cast<screenshot_confirm_dialog*>(QApplication::activeModalWidget());
            // A bar that appears when no answer was passed is left open and holds up the release,
            // so pass an answer wherever a bar may come.
            if (!dialog || !dialog->isVisible() || !answer) return;
            poll.stop();
            answer(dialog);
        });
        poll.start(20);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // The pattern stands for the 17 digits of a yyyyMMddhhmmsszzz time stamp. It leaves out the
    // text block pictures, which lie in the same folder under 32-character names.
    static QStringList screenshots() {
        return QDir(mardusk::velorin::util::cache_dir())
            .entryList({"?????????????????.png"}, QDir::Files);
    }

    QWidget marker;
};

TEST_F(ScreenshotTest, AConfirmedRectangleIsCutFromTheFrozenScreenAndPutOnTheBoard) {
    screenshot_backdrop* backdrop = start();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->geometry(), QGuiApplication::primaryScreen()->geometry());
    // Listed before the drag, so that the new file can be found as the difference between the two
    // lists.
    const QStringList before = screenshots();

    QRect barAt;
    drag(backdrop, {1050, 450}, {1150, 520}, [&](screenshot_confirm_dialog* dialog) {
        barAt = dialog->geometry();
        // The rectangle shows the frozen screen as it was, the rest of it is dimmed.
        const QImage shown = backdrop->grab().toImage();
        const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(folder);
        shown.save(folder + "/backdrop.png");
        // (1100, 480) is inside the selection and keeps the marker's green of 200. (1020, 420) is
        // on the marker too but outside the selection, so dimming must have brought its green
        // below 100.
        EXPECT_EQ(shown.pixel(1100, 480), qRgb(0, 200, 0));
        EXPECT_LT(qGreen(shown.pixel(1020, 420)), 100);
        EXPECT_EQ(dialog->confirm_button()->text(), "确定");
        EXPECT_EQ(dialog->cancel_button()->text(), "取消");
        dialog->confirm_button()->click();
    });
    EXPECT_EQ(backdrop->selection(), QRect(QPoint(1050, 450), QPoint(1150, 520)));
    // Under the rectangle, its right edge flush with the selection's.
    EXPECT_EQ(barAt.topLeft(), QPoint(1150 - 150, 520 + 5));

    // The capture ends: the backdrop goes, the board window comes back.
    EXPECT_TRUE(VLTest::wait_until([&] { return window->screenshot_backdrops().empty(); }));
    EXPECT_TRUE(window->isVisible());
    QStringList added = screenshots();
    for (const QString& name : before) added.removeAll(name);
    ASSERT_EQ(added.size(), 1);
    // The file is named after the moment of the capture, down to the millisecond. A minute of
    // slack covers a slow run.
    const QDateTime named =
        QDateTime::fromString(added[0].left(17), QStringLiteral("yyyyMMddhhmmsszzz"));
    EXPECT_LT(std::abs(named.msecsTo(QDateTime::currentDateTime())), 60000);
    const QImage cut(QDir(mardusk::velorin::util::cache_dir()).filePath(added[0]));
    // Both ends of the selection count: 1050 to 1150 is 101 columns and 450 to 520 is 71 rows. The
    // corners must have the marker's full colour, so the dimming did not get into the cut.
    ASSERT_EQ(cut.size(), QSize(101, 71));
    EXPECT_EQ(cut.pixel(0, 0), qRgb(0, 200, 0));
    EXPECT_EQ(cut.pixel(100, 70), qRgb(0, 200, 0));
    // The picture reaches the board some time after the window is back, so the call is waited for.
    ASSERT_TRUE(VLTest::wait_until([&] { return engine.calls.size() == 1; }));
    EXPECT_TRUE(engine.calls[0].startsWith("insertLocalFile(")) << engine.calls[0].toStdString();
    // The same 500 by 350 frame as for a picture picked from a file, whatever the cut's own size.
    EXPECT_TRUE(engine.calls[0].endsWith(", 0, 0, 500, 350)")) << engine.calls[0].toStdString();
}

TEST_F(ScreenshotTest, NothingIsCutWithoutAConfirmedDragOfMoreThanTwoPixels) {
    // Widths include both ends: 300 to 301 is two pixels and is dropped without a question, while
    // 300 to 302 is three and brings up the bar. Where the bar does come it is cancelled, so no
    // case may leave a file or an engine call.
    const struct {
        const char* name;
        QPoint from, to;
        bool asked;
    } cases[] = {
        {"a click", {300, 300}, {300, 300}, false},
        {"two pixels wide", {300, 300}, {301, 400}, false},
        {"three pixels wide", {300, 300}, {302, 400}, true},
        {"cancelled", {300, 300}, {400, 400}, true},
    };
    const QStringList before = screenshots();
    for (const auto& c : cases) {
        screenshot_backdrop* backdrop = start();
        ASSERT_NE(backdrop, nullptr) << c.name;
        bool asked = false;
        drag(backdrop, c.from, c.to, [&](screenshot_confirm_dialog* dialog) {
            asked = true;
            dialog->cancel_button()->click();
        });
        EXPECT_EQ(asked, c.asked) << c.name;
        // The capture has to end and the window has to return whether or not the bar was shown;
        // otherwise the next case could not start.
        EXPECT_TRUE(VLTest::wait_until([&] { return window->screenshot_backdrops().empty(); }))
            << c.name;
        EXPECT_TRUE(window->isVisible()) << c.name;
    }
    EXPECT_EQ(screenshots(), before);
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join("; ").toStdString();
}

// Set for a run of the next fixture's test under a QT_SCALE_FACTOR of the parent's choosing.
constexpr const char* kScaledScreenshotRun = "VELORIN_SCALED_SCREENSHOT_RUN";

class ScaledScreenshotTest : public ScreenshotTest {
protected:
    void SetUp() override {
        // Decided before the base set-up, so an ordinary run skips the test without opening a
        // window or a marker.
        if (qEnvironmentVariableIsEmpty(kScaledScreenshotRun))
            GTEST_SKIP() << "run by ScreenshotScales under each pixel ratio";
        ScreenshotTest::SetUp();
    }
    void TearDown() override {
        // GoogleTest calls TearDown() even when SetUp() skipped, and then there is nothing here to
        // take down.
        if (!IsSkipped()) ScreenshotTest::TearDown();
    }
};

TEST_F(ScaledScreenshotTest, TheCutIsTheSelectionInDevicePixels) {
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // Confirms that the scale factor took effect; if it had not, the run would merely repeat the
    // test at the screen's usual ratio.
    EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // Where every ratio's screen has room: at 2, the 1280 x 800 screen is 640 x 400.
    marker.setGeometry(200, 100, 150, 150);
    // Gives the moved marker time to be painted at its new place before the screen is frozen.
    QTest::qWait(200);
    screenshot_backdrop* backdrop = start();
    ASSERT_NE(backdrop, nullptr);
    const QStringList before = screenshots();
    drag(backdrop, {210, 110}, {270, 160},
         [](screenshot_confirm_dialog* dialog) { dialog->confirm_button()->click(); });
    ASSERT_TRUE(VLTest::wait_until([&] { return window->screenshot_backdrops().empty(); }));
    QStringList added = screenshots();
    for (const QString& name : before) added.removeAll(name);
    ASSERT_EQ(added.size(), 1);
    const QImage cut(QDir(mardusk::velorin::util::cache_dir()).filePath(added[0]));
    // 210 to 270 and 110 to 160 are 61 by 51 logical pixels, counting both ends. At a ratio of 1.5
    // that is 91.5 by 76.5, rounded to 92 by 77; at 1.25 it is 76 by 64.
    EXPECT_EQ(cut.size(), QSize(qRound(61 * ratio), qRound(51 * ratio)));
    // The selection lies at least ten logical pixels inside the marker, so every pixel of the cut
    // must be pure green. A foreign or blended one would point to a wrong offset or to rescaling.
    int green = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            if (cut.pixel(x, y) == qRgb(0, 200, 0)) ++green;
    EXPECT_EQ(green, cut.width() * cut.height()) << "of " << cut.width() << " x " << cut.height();
}

// Qt takes the scale factor when the application starts: each ratio is a run of its own.
TEST(ScreenshotScales, TheCutCoversTheSelectionAtEveryPixelRatio) {
    for (const char* scale : {"1", "1.25", "1.5", "2"}) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", scale);
        // Without this variable the child's fixture would skip its test.
        environment.insert(kScaledScreenshotRun, "1");
        run.setProcessEnvironment(environment);
        // Standard error is read together with standard output, so a failure message below holds
        // everything the child printed.
        run.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again, with the filter limiting it to the scaled fixture.
        // The five-minute limit below keeps a stuck child from blocking the run for good.
        run.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=ScaledScreenshotTest.*"});
        ASSERT_TRUE(run.waitForFinished(300000)) << scale;
        const QString output = QString::fromUtf8(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << scale << "\n" << qPrintable(output);
        // The exit code alone is not enough: a run whose test was skipped also ends with 0, but
        // does not report one passed test.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << scale << "\n" << qPrintable(output);
    }
}

TEST_F(ScreenshotTest, EscapeOrLeavingTheBoardEndsTheCapture) {
    screenshot_backdrop* backdrop = start();
    ASSERT_NE(backdrop, nullptr);
    // Other keys are swallowed.
    QTest::keyClick(backdrop, Qt::Key_A);
    EXPECT_FALSE(window->screenshot_backdrops().empty());
    QTest::keyClick(backdrop, Qt::Key_Escape);
    EXPECT_TRUE(VLTest::wait_until([&] { return window->screenshot_backdrops().empty(); }));
    EXPECT_TRUE(window->isVisible());

    // Leaving the board while the bar asks rejects it: nothing is cut.
    backdrop = start();
    ASSERT_NE(backdrop, nullptr);
    // A bar that would reach the screen's last 35 pixels goes 35 higher.
    QRect barAt;
    drag(backdrop, {600, 700}, {700, 780}, [&](screenshot_confirm_dialog* dialog) {
        barAt = dialog->geometry();
        // The signal comes while drag() is still held up by the bar. The bar has to be rejected
        // for the release, and so for drag(), to return.
        emit native_layer::instance()->on_leave_mediaboard();
    });
    // Below a selection ending at 780 the bar would start at 785; moved up by 35, its top is at
    // 750.
    EXPECT_EQ(barAt.top(), 780 + 5 - 35);
    EXPECT_TRUE(VLTest::wait_until([&] { return window->screenshot_backdrops().empty(); }));
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join("; ").toStdString();

    // Without a bar, leaving closes the backdrop.
    backdrop = start();
    ASSERT_NE(backdrop, nullptr);
    // An empty backdrop list would only show that the window let go of it; the QPointer shows that
    // the widget was destroyed.
    QPointer<screenshot_backdrop> alive(backdrop);
    emit native_layer::instance()->on_leave_mediaboard();
    EXPECT_TRUE(VLTest::wait_until([&] { return alive.isNull(); }));
    EXPECT_TRUE(window->screenshot_backdrops().empty());
}

TEST_F(MeetWindowTest, SavingAndDeletingActOnlyWhenTheEngineListsThem) {
    open(8, false);
    join();
    // The last argument lists the commands the engine offers for this widget. With 11 alone
    // deleting works and saving is ignored; with 5, further down, saving goes through.
    emit board.on_enter_single_view_mode("w", "a", mardusk::velorin::service::single_view_document,
                                         0, 0, {11});
    settle();
    window->on_command_clicked(ButtonType::favorite, false);
    EXPECT_FALSE(engine.calls.join(";").contains("sendUICommand(5"));

    {
        // Scoped, because the question has both buttons and a second ModalAnswer alive at the same
        // time might press the other one. Refusing must leave the single view open; agreeing, in
        // the next block, must end it.
        ModalAnswer no(QStringLiteral("取消"));
        window->on_command_clicked(ButtonType::delete_widget, false);
        EXPECT_EQ(no.texts, QStringList{QStringLiteral("确定删除?")});
    }
    EXPECT_TRUE(window->in_single_view());
    {
        ModalAnswer yes(QStringLiteral("确定"));
        window->on_command_clicked(ButtonType::delete_widget, false);
    }
    EXPECT_FALSE(window->in_single_view());

    emit board.on_enter_single_view_mode("w", "a", mardusk::velorin::service::single_view_document,
                                         0, 0, {5});
    settle();
    engine.calls.clear();
    window->on_command_clicked(ButtonType::favorite, false);
    EXPECT_EQ(engine.calls, QStringList{"sendUICommand(5, )"});
}

// The file dialog never starts at "/": in the Documents folder, then where the user picked last.
TEST_F(MeetWindowTest, TheFileDialogStartsWhereTheUserPickedLast) {
    open(8, false);
    join();
    const VLTest::TempDir picked;
    const QString picture = QString::fromStdString(picked.file("p.png"));
    QImage(20, 10, QImage::Format_RGB32).save(picture);
    QStringList folders;
    // Takes the place of the file dialog: it notes the folder the dialog would have started in and
    // returns the user's pick.
    window->set_file_chooser([&](QWidget*, const QString&, const QString& dir, const QString&) {
        folders << dir;
        return picture;
    });
    main_button(ButtonType::image)->click();
    // A different button from the first, which shows that the two share the remembered folder.
    // What becomes of the picture picked here does not matter to the test.
    main_button(ButtonType::document)->click();
    ASSERT_EQ(folders.size(), 2);
    // Where Documents lies depends on the machine, so the first folder is checked only for being
    // an existing one other than the root.
    EXPECT_NE(folders[0], "/");
    EXPECT_TRUE(QFileInfo(folders[0]).isDir()) << folders[0].toStdString();
    EXPECT_EQ(folders[1], QFileInfo(picture).absolutePath());
}

TEST_F(MeetWindowTest, APickedPictureIsInsertedUnderAFreshId) {
    open(8, false);
    join();
    const QString picture = QDir::current().absoluteFilePath("p.png");
    QImage(20, 10, QImage::Format_RGB32).save(picture);
    QString caption, filter;
    window->set_file_chooser([&](QWidget*, const QString& c, const QString&, const QString& f) {
        caption = c;
        filter = f;
        return picture;
    });
    main_button(ButtonType::image)->click();
    EXPECT_EQ(caption, QStringLiteral("打开文件"));
    EXPECT_EQ(filter, QStringLiteral("图片 (*.png *.bmp *.jpg *.jpeg)"));
    // The file is handled after the click has returned, so the insertion is waited for.
    ASSERT_TRUE(VLTest::wait_until([&] { return engine.calls.size() == 1; }));
    const QString call = engine.calls[0];
    EXPECT_TRUE(call.startsWith("insertLocalFile(")) << call.toStdString();
    EXPECT_TRUE(call.endsWith(", 0, 0, 500, 350)")) << call.toStdString();
    // Cuts out the first argument, from the bracket to the first comma. A UUID written with
    // hyphens and without braces has 36 characters.
    EXPECT_EQ(call.section('(', 1).section(',', 0, 0).size(), 36);

    // A file that cannot be read is not inserted, and nothing escapes the click.
    engine.calls.clear();
    window->set_file_chooser([](QWidget*, const QString&, const QString&, const QString&) {
        return QStringLiteral("/nonexistent/p.png");
    });
    main_button(ButtonType::image)->click();
    // There is no event to wait for when nothing should happen. The condition is never true, so
    // the event loop simply runs for 300 ms and gives a late insertion the chance to show up.
    VLTest::wait_until([] { return false; }, 300);
    EXPECT_TRUE(engine.calls.isEmpty());
}

// The document pager of the single view floats over the canvas, which the window took in after
// it made the pager.
TEST_F(MeetWindowTest, TheSingleViewsDocumentPagerIsAboveTheCanvas) {
    open(8, false);
    join();
    emit board.on_enter_single_view_mode("w", "a.pdf",
                                         mardusk::velorin::service::single_view_document, 1, 3, {});
    settle();
    for (QPushButton* button :
         {window->page_menu()->previousButton(), window->page_menu()->nextButton()}) {
        ASSERT_TRUE(button->isVisible());
        // childAt() returns the topmost child at the point, so a canvas lying over the pager would
        // be found here in place of the button.
        EXPECT_EQ(window->childAt(button->mapTo(window.get(), button->rect().center())), button);
    }
    window->page_menu()->nextButton()->click();
    // The document's pager sends command 9, where the board's own page bar sends 6 for its next
    // page.
    EXPECT_EQ(engine.calls.back(), "sendUICommand(9, )");
}

// The document button puts PDFs on the board as documents; a file the board cannot show is
// refused with the reason in a tip, from either button, before anything goes up.
TEST_F(MeetWindowTest, PickedFilesAreInsertedOrRefusedWithTheReasonInATip) {
    open(8, false);
    join();
    const QString folder = QDir::current().absolutePath() + "/";
    {
        // The scope finishes the file before it is used. The painter is declared last and so
        // destroyed first, which ends the drawing while the writer still exists.
        QPdfWriter document(folder + "three.pdf");
        QPainter painter(&document);
        document.newPage();
    }
    VLTest::writeFile((folder + "notes.docx").toStdString(), "PK");
    VLTest::writeFile((folder + "fake.pdf").toStdString(), "not a document");
    // Only the first bytes of a PDF, or a PDF cut short: no page opens.
    VLTest::writeFile((folder + "header-only.pdf").toStdString(),
                      "%PDF-1.7\n" + std::string(512, 'z'));
    QFile::copy(QString::fromStdString(VLTest::sourcePath("tests/data/probe/truncated.pdf")),
                folder + "cut.pdf");
    VLTest::writeFile((folder + "fake.png").toStdString(), "not a picture");
    QImage(20, 10, QImage::Format_RGB32).save(folder + "old.bmp", "BMP");
    // In each case exactly one of inserted and refusal is set. The bitmap goes up under a .png
    // name, so it is converted on the way. three.pdf appears twice, taken by the document button
    // and refused by the picture button.
    const struct {
        ButtonType button;
        const char* file;
        // The inserted copy's suffix, or the tip's text.
        const char* inserted;
        const char* refusal;
    } cases[] = {
        {ButtonType::document, "three.pdf", ".pdf", nullptr},
        {ButtonType::image, "old.bmp", ".png", nullptr},
        {ButtonType::document, "notes.docx", nullptr,
         "无法插入：暂不支持Office文档，请另存为PDF后再插入"},
        {ButtonType::document, "fake.pdf", nullptr, "无法插入：文件不是可以显示的PDF文档"},
        {ButtonType::document, "header-only.pdf", nullptr, "无法插入：文件不是可以显示的PDF文档"},
        {ButtonType::document, "cut.pdf", nullptr, "无法插入：文件不是可以显示的PDF文档"},
        {ButtonType::image, "fake.png", nullptr, "无法插入：文件不是可以显示的图片"},
        {ButtonType::image, "three.pdf", nullptr, "无法插入：文件不是可以显示的图片"},
        {ButtonType::image, "missing.png", nullptr, "无法插入：文件无法读取"},
    };
    for (const auto& c : cases) {
        engine.calls.clear();
        // A tip left over from the case before would end the wait too early and be counted for
        // this one.
        qDeleteAll(window->findChildren<VLMeetTipsWnd*>());
        window->set_file_chooser([&](QWidget*, const QString&, const QString&, const QString&) {
            return folder + c.file;
        });
        main_button(c.button)->click();
        // The file is read away from the GUI thread.
        VLTest::wait_until([&] {
            return !engine.calls.isEmpty() || !window->findChildren<VLMeetTipsWnd*>().isEmpty();
        });
        const auto tips = window->findChildren<VLMeetTipsWnd*>();
        if (c.inserted) {
            ASSERT_EQ(engine.calls.size(), 1) << c.file;
            EXPECT_TRUE(engine.calls[0].startsWith("insertLocalFile(")) << c.file;
            EXPECT_TRUE(engine.calls[0].contains(c.inserted + QString(", 0, 0, 500, 350)")))
                << engine.calls[0].toStdString();
            EXPECT_TRUE(tips.isEmpty()) << c.file;
        } else {
            // A refusal must come before the board hears anything, and must be told in one visible
            // tip.
            EXPECT_TRUE(engine.calls.isEmpty()) << c.file;
            ASSERT_EQ(tips.size(), 1) << c.file;
            EXPECT_EQ(tips[0]->text(), QString::fromUtf8(c.refusal)) << c.file;
            EXPECT_TRUE(tips[0]->isVisible()) << c.file;
        }
    }
}

TEST_F(MeetWindowTest, SwitchingThePermissionOnTellsTheHostOnceInOneWindow) {
    open(8, false);
    join();
    // Nobody else's avatar to click yet: no tip asks to click one.
    main_button(ButtonType::permission)->click();
    EXPECT_TRUE(VLTest::wait_until(
        [] { return requests_to("/MeetingServer/meeting/switchPermission").size() == 1; }));
    settle();
    EXPECT_EQ(window->permission_tip(), nullptr);
    // The second click switches the mode off again, so that the loop below starts from off.
    main_button(ButtonType::permission)->click();
    // Brings Ann online and marks her tile accordingly: now there is an avatar to click, so the
    // tip has a reason to appear.
    emit mediaboardsvc::instance()->on_user_online_status_changed("u2", true);
    window->left_board()->participant_bar()->update_head_status("u2", 1);
    settle();

    const QPoint corner = window->pos();
    for (int i = 0; i < 2; ++i) {
        main_button(ButtonType::permission)->click();
        ASSERT_TRUE(VLTest::wait_until([&] { return window->permission_tip() != nullptr; }));
        ASSERT_TRUE(VLTest::wait_until([&] { return window->permission_tip()->isVisible(); }));
        // Hidden by hand, so that the second round has to show it again. The count after the loop
        // then proves that both rounds used one window and did not pile up new ones.
        window->permission_tip()->hide();
        main_button(ButtonType::permission)->click();
    }
    EXPECT_EQ(window->findChildren<VLMeetTipsWnd*>().size(), 1);
    EXPECT_EQ(window->permission_tip()->text(),
              QStringLiteral("开启权限成功! 你可以点击头像，设置主讲人！"));
    EXPECT_EQ(window->permission_tip()->pos(), corner + MeetWindow::kPermissionTipOffset);
    // Two clicks before the loop and two in each of its two rounds: six requests in all.
    EXPECT_TRUE(VLTest::wait_until(
        [] { return requests_to("/MeetingServer/meeting/switchPermission").size() == 6; }));
}

TEST_F(MeetWindowTest, ASpeakingRequestWaitsThenResetsOrReportsTheRefusal) {
    open(1, true);
    join();
    CommandWidget* speaking =
        window->authori_bar()->speaking_bar()->find_button(ButtonType::speaking_state);
    speaking->click();
    // While the request is pending the button is disabled, so it cannot be sent twice, and the
    // timer limits how long that lasts.
    EXPECT_FALSE(speaking->isEnabled());
    EXPECT_TRUE(speaking->styleSheet().contains("req_spk_ing.png"));
    EXPECT_TRUE(window->request_timer().isActive());
    EXPECT_EQ(window->request_timer().interval(), MeetWindow::kRequestTimeoutMs);
    // Called directly, so the test need not sit out the real interval.
    window->on_request_timeout();
    EXPECT_TRUE(speaking->isEnabled());
    EXPECT_TRUE(speaking->styleSheet().contains("speaking_on.png"));

    // The first request is answered before the server starts refusing.
    ASSERT_TRUE(VLTest::wait_until(
        [] { return requests_to("/MeetingServer/meeting/requestMeetingSpeaker").size() == 1; }));
    // Lets the window deal with the first answer before the fault is set, so that the old reply
    // cannot be mistaken for the refused one.
    settle();
    VLTest::AppWorld::get().stand_in().httpFault("/MeetingServer/meeting/requestMeetingSpeaker",
                                                 "500");
    ModalAnswer ok(QStringLiteral("OK"));
    speaking->click();
    EXPECT_TRUE(VLTest::wait_until([&] { return !ok.texts.isEmpty(); }));
    EXPECT_EQ(ok.texts, QStringList{QStringLiteral("申请发言失败.")});
    EXPECT_TRUE(speaking->isEnabled());
    // A refusal has to stop the timer as well as free the button; otherwise the timeout would
    // still come for a request that is already settled.
    EXPECT_FALSE(window->request_timer().isActive());
    VLTest::AppWorld::get().stand_in().httpFault("/MeetingServer/meeting/requestMeetingSpeaker",
                                                 "");

    // Granted: the role change settles the request.
    speaking->click();
    // Cleared after the click, so that the list holds only what the role change brings.
    statuses.clear();
    emit mardusk::velorin::service::meetingsvc::instance()->on_user_role_changed("u1", 4);
    settle();
    EXPECT_FALSE(window->request_timer().isActive());
    EXPECT_EQ(statuses, std::vector<windowStatus>{status_presenter});
}

TEST_F(MeetWindowTest, ThePresenterBarNamesTheNewPresenter) {
    open(8, true);
    join();
    // The signal carries just the id and the role; the bar has to find the name Ann for u2 itself.
    emit mardusk::velorin::service::meetingsvc::instance()->on_user_role_changed("u2", 4);
    EXPECT_EQ(window->presenter_info()
                  ->label_bar()
                  ->find_label(LabelType::permission_presenter_tip)
                  ->text(),
              QStringLiteral("权限控制已开启,当前主讲人:Ann"));
}

TEST_F(MeetWindowTest, AParticipantOnlineTwiceHasOneTile) {
    open(8, false);
    join();
    auto* media = mediaboardsvc::instance();
    emit media->on_user_online_status_changed("u2", true);
    emit media->on_user_online_status_changed("u2", true);
    // An id that is not in the room must not get a tile, so the count below stays at the one for
    // Ann.
    emit media->on_user_online_status_changed("nobody", true);
    ParticipantBar* bar = window->left_board()->participant_bar();
    EXPECT_NE(bar->find_tile("u2"), nullptr);
    EXPECT_EQ(bar->findChildren<MeetHeadInfo*>().size(), 1);
}

// The registry reports from the conference's threads; the window passes the news on to the
// tile on its own thread, and once it is gone the news goes nowhere.
TEST_F(MeetWindowTest, ConferenceEventsReachTheTileUntilTheWindowIsGone) {
    open(8, false);
    join();
    emit mediaboardsvc::instance()->on_user_online_status_changed("u2", true);
    MeetHeadInfo* tile = window->left_board()->participant_bar()->find_tile("u2");
    ASSERT_NE(tile, nullptr);
    auto& registry = VLCore::ParticipantRegistry::instance();
    // Joined at once, so the registry call is over when the wait begins. The news itself still has
    // to cross to the window's thread through the event queue, hence the wait for the tile.
    std::thread([&] {
        registry.updateParticipantState("u2", VLCore::ParticipantEvent::MicOff, "s");
    }).join();
    EXPECT_TRUE(VLTest::wait_until([&] { return !tile->mic_open(); }, 3000));

    // A listener left behind by the window would be called on a destroyed object by the next
    // report. This part has no expectation of its own: it passes by getting through the report and
    // the events after it.
    window.reset();
    std::thread([&] {
        registry.updateParticipantState("u2", VLCore::ParticipantEvent::MicOn, "s");
    }).join();
    settle();
}

TEST_F(MeetWindowTest, SavingABoardFileAsksWhereAndNeverOverwritesUnasked) {
    open(8, false);
    join();
    {
        ModalAnswer ok(QStringLiteral("OK"));
        // An empty path means there is no file to save: the user is told so before any chooser is
        // set.
        window->on_recv_filepath_save("", "r", "a.pdf");
        EXPECT_EQ(ok.texts, QStringList{QStringLiteral("当前文件不可用，请稍候重试。")});
    }
    const QString source = QDir::current().absoluteFilePath("source.pdf");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    file.close();
    QString proposed;
    const QString target = QDir::current().absoluteFilePath("saved");
    window->set_save_chooser([&](QWidget*, const QString&, const QString& p) {
        proposed = p;
        return target;
    });
    window->on_recv_filepath_save(source, "r", "报告.docx");
    // The proposal joins the base name of the board's file with the suffix of the file really at
    // hand, so 报告.docx is offered as 报告.pdf.
    EXPECT_TRUE(proposed.endsWith("/报告.pdf")) << proposed.toStdString();
    // The chooser returned "saved" without a suffix, so the window has to add .pdf itself.
    QFile saved(target + ".pdf");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "new");
    saved.close();

    // The source gets different contents, so that an overwritten target could be told from a kept
    // one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("newer");
    file.close();
    {
        ModalAnswer keep(QStringLiteral("不替换"));
        window->on_recv_filepath_save(source, "r", "报告.docx");
        EXPECT_EQ(keep.texts, QStringList{QStringLiteral("目标文件已存在，是否替换?")});
    }
    // Still "new" and not "newer": declining the replacement leaves the earlier copy as it was.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "new");
}

// "Replace" once deleted the user's file before copying: a copy that fails now leaves it whole.
TEST_F(MeetWindowTest, AReplaceThatFailsKeepsTheUsersFile) {
    open(8, false);
    join();
    const QString target = QDir::current().absoluteFilePath("kept.pdf");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's");
    file.close();
    window->set_save_chooser([&](QWidget*, const QString&, const QString&) { return target; });
    {
        // Both answers are alive at once because one call raises two boxes in turn: the first asks
        // about replacing, the second reports the failure. Each answer passes over the box that
        // lacks its button.
        ModalAnswer replace(QStringLiteral("替换"));
        ModalAnswer ok(QStringLiteral("OK"));
        // The test never creates gone.pdf, so the copy is bound to fail after the user has already
        // agreed to the replacement.
        window->on_recv_filepath_save(QDir::current().absoluteFilePath("gone.pdf"), "r", "a.pdf");
        EXPECT_EQ(replace.texts, QStringList{QStringLiteral("目标文件已存在，是否替换?")});
        EXPECT_EQ(ok.texts, QStringList{QStringLiteral("保存文件失败.")});
    }
    // Opened again to read what is on disk now: the contents must be those written before the
    // failed save.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's");
}

}  // namespace
