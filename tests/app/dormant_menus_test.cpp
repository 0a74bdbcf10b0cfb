#include "app/board_tools_fixture.h"
#include "app/panel_fixture.h"

#include "menu/BrushMenu.h"
#include "menu/DropdownToggleButton.h"
#include "menu/ListItemWidget.h"
#include "menu/MainMenu.h"
#include "menu/audioMenu.h"
#include "menu/operate_permission.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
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
        m_engine.calls.clear();
    }
    std::unique_ptr<widget::MainMenu> m_menu;
};

TEST_F(MainMenuTest, BuildsItsToolsAndSendsTheirCommands) {
    EXPECT_EQ(m_menu->size(), QSize(400, 320));
    EXPECT_EQ(m_menu->penButton()->toolTip(), "画笔");
    EXPECT_EQ(m_menu->penButton()->dropdown(), m_menu->brushMenu());
    EXPECT_FALSE(m_menu->penButton()->isChecked());
    EXPECT_TRUE(m_menu->saveButton()->isHidden());
    EXPECT_TRUE(m_menu->deleteButton()->isHidden());
    EXPECT_FALSE(m_menu->documentPicker()->isHidden());
    EXPECT_TRUE(widget::MainMenu(10, true, widget::MainMenu::kModeWithoutPickers, nullptr, &m_board)
                    .imagePicker()
                    ->isHidden());
    m_engine.calls.clear();

    m_menu->eraserButton()->click();
    m_menu->save_btn_onclicked();
    {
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
    EXPECT_EQ(m_engine.calls, QStringList({"setEditMode(0, 1)", "sendUICommand(5, )",
                                           "sendUICommand(11, )", "exitSingleView()"}));
}

TEST_F(MainMenuTest, APickedFileIsInsertedAndAnUnreadableOneLeftOut) {
    const QString path = QDir(QString::fromStdString(m_workDir.path())).filePath("a.png");
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    QSignalSpy inserted(m_menu.get(), &widget::MainMenu::on_resource_inserted_into_whiteboard);

    m_menu->insertPickedFile(
        QDir(QString::fromStdString(m_workDir.path())).filePath("missing.png"));
    m_menu->insertPickedFile(path);
    ASSERT_TRUE(VLTest::wait_until([&] { return inserted.count() == 1; }));
    ASSERT_EQ(m_engine.calls.size(), 1);
    const QRegularExpression call(
        "^insertLocalFile\\([0-9a-f-]{36}, a\\.png, [0-9a-f]{32}, .+, 0, 0, 500, 350\\)$");
    EXPECT_TRUE(call.match(m_engine.calls[0]).hasMatch()) << m_engine.calls[0].toStdString();
    EXPECT_EQ(inserted.count(), 1);
}

using MainMenuPermissionTest = VLTest::BoardToolRoomTest;

TEST_F(MainMenuPermissionTest, PickersAreThePresentersUnderPermissionControl) {
    ASSERT_TRUE(enter(room_params(1, true)));
    widget::MainMenu menu(10, false, 0, nullptr, &m_board);
    menu.show();
    m_engine.calls.clear();
    for (QPushButton* picker : {menu.documentPicker(), menu.imagePicker()}) {
        picker->click();
        EXPECT_EQ(VLTest::take_shown_tips(&menu),
                  QStringList{QString::fromUtf8(widget::kPresenterOnlyTip)});
    }
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST_F(MainMenuPermissionTest, APresenterPicksAndMayCancel) {
    ASSERT_TRUE(enter(room_params(4, true)));
    widget::MainMenu menu(10, false, 0, nullptr, &m_board);
    m_engine.calls.clear();
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    poll.start(20);
    menu.imagePicker()->click();
    EXPECT_EQ(title, "打开文件");
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST(AudioMenu, TheMicrophoneAddsMarksAndTheCameraTakesTheLastAway) {
    VLTest::register_board_tool_art();
    audioMenu menu;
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
    menu.cameraButton()->click();
    EXPECT_TRUE(marks().isEmpty());
    menu.microphoneButton()->click();
    EXPECT_EQ(marks(), QStringList({"text1"}));
}

TEST(ListItemWidget, HoldsOneRowWithItsStrip) {
    VLTest::register_board_tool_art();
    widget::ListItemWidget list;
    ASSERT_EQ(list.list()->count(), 1);
    EXPECT_EQ(list.list()->item(0)->sizeHint().height(), 50);
    auto* row = qobject_cast<widget::ItemWidget*>(list.list()->itemWidget(list.list()->item(0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->strip()->size(), QSize(400, 60));
    EXPECT_EQ(row->textLabel()->text(), "aaa");
}

}  // namespace
