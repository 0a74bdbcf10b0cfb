/*
 * Drives the main menu, the audio menu and a few small widgets through their buttons and slots,
 * then checks what the user sees and what the board engine is told. The main menu is built on a
 * board whose engine logs every call as text in m_engine.calls, so most tests clear that log, act,
 * and compare it with an exact list. An empty log proves that an action stayed local. The
 * permission tests enter a room first and build their own menu afterwards, while the remaining
 * tests need no board at all.
 */
#include "app/board_tools_fixture.h"
#include "app/panel_fixture.h"

#include "menu/BrushMenu.h"
#include "menu/DropdownToggleButton.h"
#include "menu/ListItemWidget.h"
#include "menu/MainMenu.h"
#include "menu/Navigation.h"
#include "menu/audioMenu.h"
#include "menu/operate_permission.h"
#include "support/qt_message_recorder.h"
#include "widget/conferenceview.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace widget = mardusk::velorin::widget;

namespace {

class MainMenuTest : public VLTest::BoardToolTest {
protected:
    void SetUp() override {
        VLTest::BoardToolTest::SetUp();
        m_menu = std::make_unique<widget::MainMenu>(10, false, 0, nullptr, &m_board);
        // Building the menu may already talk to the engine. The log starts empty so that a test
        // can compare the whole list and not just its tail.
        m_engine.calls.clear();
    }
    // Being a member of the derived fixture, the menu is destroyed before the base's m_board, to
    // which it was given a pointer.
    std::unique_ptr<widget::MainMenu> m_menu;
};

TEST_F(MainMenuTest, BuildsItsToolsAndSendsTheirCommands) {
    EXPECT_EQ(m_menu->size(), QSize(400, 320));
    EXPECT_EQ(m_menu->penButton()->toolTip(), "画笔");
    EXPECT_EQ(m_menu->penButton()->dropdown(), m_menu->brushMenu());
    EXPECT_FALSE(m_menu->penButton()->isChecked());
    // The menu is not shown in this test, so isVisible() would be false for every child.
    // isHidden() still tells an explicitly hidden button from one that merely waits for its
    // parent.
    EXPECT_TRUE(m_menu->saveButton()->isHidden());
    EXPECT_TRUE(m_menu->deleteButton()->isHidden());
    EXPECT_FALSE(m_menu->documentPicker()->isHidden());
    EXPECT_TRUE(widget::MainMenu(10, true, widget::MainMenu::kModeWithoutPickers, nullptr, &m_board)
                    .imagePicker()
                    ->isHidden());
    // The temporary menu above was built on the same board, so whatever it sent is dropped before
    // the commands are counted.
    m_engine.calls.clear();

    m_menu->eraserButton()->click();
    m_menu->save_btn_onclicked();
    {
        // The answer has to exist before remove_widget() asks its question, and its scope ends
        // before the next answer is set up.
        VLTest::MessageBoxAnswer answer(QMessageBox::No);
        m_menu->remove_widget();
        EXPECT_EQ(answer.text(), "确定删除?");
    }
    {
        VLTest::MessageBoxAnswer answer(QMessageBox::Yes);
        m_menu->remove_widget();
    }
    QSignalSpy meetingMode(m_menu.get(), &widget::MainMenu::switchMeetingMode);
    m_menu->OnMeetingModel(true);
    m_menu->onExitSingleViewClicked();
    EXPECT_EQ(meetingMode.count(), 1);
    // Six calls leave four entries. The deletion is sent once although remove_widget() ran twice,
    // so the refused one sent nothing, and the last two calls together account for a single
    // exitSingleView().
    EXPECT_EQ(m_engine.calls, QStringList({"setEditMode(0, 1)", "sendUICommand(5, )",
                                           "sendUICommand(11, )", "exitSingleView()"}));
}

TEST_F(MainMenuTest, APickedFileIsInsertedAndAnUnreadableOneLeftOut) {
    const QString path = QDir(QString::fromStdString(m_workDir.path())).filePath("a.png");
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    QSignalSpy inserted(m_menu.get(), &widget::MainMenu::on_resource_inserted_into_whiteboard);

    // A path with no file behind it must stop before the engine and before the signal, or users of
    // the menu would hear of an insertion that never happened.
    m_menu->insertPickedFile(
        QDir(QString::fromStdString(m_workDir.path())).filePath("missing.png"));
    EXPECT_TRUE(m_engine.calls.isEmpty());
    EXPECT_EQ(inserted.count(), 0);

    m_menu->insertPickedFile(path);
    ASSERT_EQ(m_engine.calls.size(), 1);
    // The id and the 32 hex digits are matched by shape only, and the path just has to be
    // non-empty. The position and size are fixed: a 20 by 10 picture still goes in at 0, 0 with
    // 500 by 350, not its own size.
    const QRegularExpression call(
        "^insertLocalFile\\([0-9a-f-]{36}, a\\.png, [0-9a-f]{32}, .+, 0, 0, 500, 350\\)$");
    EXPECT_TRUE(call.match(m_engine.calls[0]).hasMatch()) << m_engine.calls[0].toStdString();
    EXPECT_EQ(inserted.count(), 1);
}

// The slots hear a tool being unchecked as well as checked. Only the checked calls may send:
// false, false, true, true gives two entries, the selection's mode 0 and then the highlighter's
// mode 2. If unchecking sent too, switching tools would issue a second, conflicting mode.
TEST_F(MainMenuTest, TheHighlighterAndTheSelectionSetTheirEditModesWhenChecked) {
    m_menu->OnHighlighterButtonToggled(false);
    m_menu->OnSelectionButtonToggled(false);
    m_menu->OnSelectionButtonToggled(true);
    m_menu->OnHighlighterButtonToggled(true);
    EXPECT_EQ(m_engine.calls, QStringList({"setEditMode(0, 2)", "setEditMode(0, 0)"}));
    // Declared for the menu's users, emitted by none of its tools.
    QSignalSpy modes(m_menu.get(), &widget::MainMenu::EditModeChanged);
    QSignalSpy colours(m_menu.get(), &widget::MainMenu::InkColorChanged);
    QSignalSpy sizes(m_menu.get(), &widget::MainMenu::InkSizeChanged);
    m_menu->eraserButton()->click();
    EXPECT_TRUE(modes.isEmpty() && colours.isEmpty() && sizes.isEmpty());
}

// The operations no window uses yet: the single view's tools, the save button, the animations
// as their own steps, the pickers' rule and a tip of one's own.
TEST_F(MainMenuTest, TheHelpersSwitchTheToolsAndTellTheUser) {
    // The checks below use isVisible(), which is true only when the parent is shown too.
    m_menu->show();
    QPushButton* voice = nullptr;
    // The voice button is found by its tooltip, so changing that text makes the assertion below
    // fail before the pointer is used.
    for (auto* button : m_menu->findChildren<QPushButton*>())
        if (button->toolTip() == "语音通话") voice = button;
    ASSERT_NE(voice, nullptr);
    m_menu->setSingleViewMode(true);
    for (QWidget* tool :
         std::initializer_list<QWidget*>{m_menu->documentPicker(), m_menu->imagePicker(), voice})
        EXPECT_TRUE(tool->isHidden());
    m_menu->showSaveButton(true);
    EXPECT_TRUE(m_menu->saveButton()->isVisible());
    // Leaving the single view also hides the save button, even though showSaveButton(true) had
    // asked for it separately.
    m_menu->setSingleViewMode(false);
    EXPECT_TRUE(m_menu->saveButton()->isHidden());
    EXPECT_TRUE(m_menu->documentPicker()->isVisible());
    EXPECT_TRUE(voice->isVisible());

    m_menu->setMode(widget::MainMenu::kModeWithoutPickers);
    EXPECT_EQ(m_menu->mode(), widget::MainMenu::kModeWithoutPickers);
    // A round trip through the single view must not bring back the pickers that the mode took
    // away. Only resetVisibility() does that.
    m_menu->setSingleViewMode(true);
    m_menu->setSingleViewMode(false);
    EXPECT_TRUE(m_menu->imagePicker()->isHidden());
    m_menu->resetVisibility();
    EXPECT_TRUE(m_menu->imagePicker()->isVisible());
    EXPECT_TRUE(m_engine.calls.isEmpty()) << "resetting tells the board nothing";

    m_menu->clickPenButton();
    EXPECT_TRUE(m_menu->brushMenu()->isVisible());
    m_menu->clickPenButton();
    EXPECT_TRUE(m_menu->brushMenu()->isVisible()) << "closed first, then opened by the click";

    m_menu->showTip("提示");
    EXPECT_EQ(VLTest::take_shown_tips(m_menu.get()), QStringList{"提示"});

    // Taken before any animation starts, because the animation drives this very geometry. Hiding
    // shrinks the menu to an empty rectangle at its own top left corner.
    const QRect shown = m_menu->geometry();
    const QRect corner(shown.topLeft(), QSize(0, 0));
    const QPropertyAnimation* animation = &m_menu->animation();
    m_menu->animateHide();
    EXPECT_EQ(animation->startValue().toRect(), shown);
    EXPECT_EQ(animation->endValue().toRect(), corner);
    // The event loop does not turn between the two calls, so the hide is still unfinished. Showing
    // must nevertheless end at the full rectangle, not at whatever size the menu has at that
    // moment.
    m_menu->animateShow();
    EXPECT_EQ(animation->startValue().toRect(), corner);
    EXPECT_EQ(animation->endValue().toRect(), shown);
    EXPECT_EQ(animation->propertyName(), "geometry");
}

using MainMenuPermissionTest = VLTest::BoardToolRoomTest;

// The two permission tests differ in the first room parameter: 1 is refused the pickers and 4 is
// allowed them.
TEST_F(MainMenuPermissionTest, PickersAreThePresentersUnderPermissionControl) {
    ASSERT_TRUE(enter(room_params(1, true)));
    EXPECT_FALSE(widget::MainMenu::canPickFiles());
    widget::MainMenu menu(10, false, 0, nullptr, &m_board);
    menu.show();
    m_engine.calls.clear();
    for (QPushButton* picker : {menu.documentPicker(), menu.imagePicker()}) {
        picker->click();
        // Tips are taken inside the loop, so each picker has to show its own, exactly once.
        EXPECT_EQ(VLTest::take_shown_tips(&menu),
                  QStringList{QString::fromUtf8(widget::kPresenterOnlyTip)});
    }
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST_F(MainMenuPermissionTest, APresenterPicksAndMayCancel) {
    ASSERT_TRUE(enter(room_params(4, true)));
    EXPECT_TRUE(widget::MainMenu::canPickFiles());
    widget::MainMenu menu(10, false, 0, nullptr, &m_board);
    m_engine.calls.clear();
    QString title;
    // click() does not return while the modal dialog is open, so the dialog must be closed from a
    // timer running in its event loop. Ticks that come before it appears find no QFileDialog and
    // do nothing. The timer therefore has to start before the click.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    poll.start(20);
    menu.imagePicker()->click();
    // An empty title would mean that no dialog was met. Cancelling it must insert nothing.
    EXPECT_EQ(title, "打开文件");
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST(AudioMenu, TheMicrophoneAddsMarksAndTheCameraTakesTheLastAway) {
    VLTest::register_board_tool_art();
    audioMenu menu;
    // Marks are recognised by the object names of the labels, sorted so that child order does not
    // matter. No events are processed between a click and this look, so a removed label must
    // already be gone when the click returns.
    const auto marks = [&] {
        QStringList names;
        for (auto* label : menu.findChildren<QLabel*>()) names << label->objectName();
        names.sort();
        return names;
    };
    menu.microphoneButton()->click();
    EXPECT_EQ(marks(), QStringList({"text1"}));
    menu.microphoneButton()->click();
    EXPECT_EQ(marks(), QStringList({"text1", "text2"}));
    menu.cameraButton()->click();
    EXPECT_EQ(marks(), QStringList({"text1"}));
    menu.cameraButton()->click();
    // One click more than there are marks: the first takes text1, the second finds nothing and
    // must do no harm. Numbering then starts again at text1.
    menu.cameraButton()->click();
    EXPECT_TRUE(marks().isEmpty());
    menu.microphoneButton()->click();
    EXPECT_EQ(marks(), QStringList({"text1"}));
}

TEST(AudioMenu, ItsNewPageSlotOnlyWritesItsLine) {
    VLTest::register_board_tool_art();
    audioMenu menu;
    // Created after the menu, so only what the slot itself writes is recorded.
    VLTest::QtMessageRecorder output;
    menu.OnNewPageButtonClicked(true);
    const auto lines = output.messages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("audioMenu.cpp"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("NEW PAGE CLICKED"), std::string::npos) << lines[0];
}

// Two widgets no window creates: they add nothing to a plain QWidget.
TEST(DormantViews, NavigationAndTheConferenceViewAreEmpty) {
    widget::Navigation navigation;
    widget::ConferenceView conference;
    for (QWidget* view : std::initializer_list<QWidget*>{&navigation, &conference}) {
        // Shown first, so that children or a layout created on showing would be noticed as well.
        view->show();
        EXPECT_TRUE(view->children().isEmpty());
        EXPECT_EQ(view->layout(), nullptr);
    }
    EXPECT_EQ(conference.main_view(), nullptr);
    EXPECT_EQ(conference.side_view(), nullptr);
}

TEST(ListItemWidget, HoldsOneRowWithItsStrip) {
    VLTest::register_board_tool_art();
    widget::ListItemWidget list;
    // Fatal on purpose: item(0) is null in an empty list and the next lines dereference it.
    ASSERT_EQ(list.list()->count(), 1);
    EXPECT_EQ(list.list()->item(0)->sizeHint().height(), 50);
    auto* row = qobject_cast<widget::ItemWidget*>(list.list()->itemWidget(list.list()->item(0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->strip()->size(), QSize(400, 60));
    EXPECT_EQ(row->textLabel()->text(), "aaa");
}

}  // namespace
