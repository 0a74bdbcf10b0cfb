// The overlays and dialogs of the meeting window as a person meets them, at every size the look is
// held at: each fits the window, keeps its way out in view and speaks the program's language, and
// Escape closes each.
#include "app/meet_window_look_fixture.h"
#include "app/recording_media_stack.h"

#include "app/application.h"
#include "conference/conference_service.h"
#include "menu/BrushMenu.h"
#include "view/SharingView.h"
#include "view/chatpanel.h"
#include "view/invitation_view.h"
#include "view/invitation_view_home.h"
#include "view/settings_theme_view.h"
#include "widget/backdrop.h"
#include "widget/overlay_exit.h"
#include "widget/textinput_dialog.h"
#include "widget/vlvideoinputselectview.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

using namespace mardusk::velorin::widget;
using mardusk::velorin::view::invitation_view;
using mardusk::velorin::view::settings_theme_view;
using mardusk::velorin::view::SharingView;
using VLTest::MeetWindowLookTest;
using VLTest::OnModal;

namespace {

class MeetWindowDialogsLookTest : public MeetWindowLookTest {
protected:
    // Qt's translations as the program installs them, for this test alone: the translators go
    // with their owner.
    void SetUp() override {
        MeetWindowLookTest::SetUp();
        ASSERT_TRUE(mardusk::velorin::app::install_qt_translations(&m_translations));
    }
    QObject m_translations;

    // Every button and label the widget shows, but those the filter leaves out.
    static std::vector<QWidget*> shown_parts(QWidget* widget) {
        std::vector<QWidget*> parts;
        for (QWidget* part : widget->findChildren<QWidget*>())
            if (part->isVisible() &&
                (qobject_cast<QAbstractButton*>(part) || qobject_cast<QLabel*>(part)))
                parts.push_back(part);
        return parts;
    }
    static QString name_of(QWidget* part) {
        if (auto* button = qobject_cast<QAbstractButton*>(part);
            button && !button->text().isEmpty())
            return button->text();
        if (auto* label = qobject_cast<QLabel*>(part); label && !label->text().isEmpty())
            return label->text().left(20);
        return part->objectName().isEmpty() ? QString(part->metaObject()->className())
                                            : part->objectName();
    }
    static QRect global_rect(QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint()), widget->size());
    }
    // A top-level dialog lies within the board window's area on the screen.
    void expect_within_window(QWidget* dialog) const {
        EXPECT_LE(dialog->width(), window->width()) << dialog->metaObject()->className();
        EXPECT_LE(dialog->height(), window->height()) << dialog->metaObject()->className();
    }
    // Presses Escape where the keyboard is, in the window of the widget.
    static void press_escape(QWidget* widget) {
        QWidget* target = widget->window()->focusWidget();
        QTest::keyClick(target ? target : widget, Qt::Key_Escape);
    }
    // Escape on a modal dialog, which its own loop must end; one it leaves open fails the test
    // and is closed, so that the run goes on.
    static void escape_modal(QDialog* dialog) {
        press_escape(dialog);
        QTimer::singleShot(3000, dialog, [dialog] {
            if (!dialog->isVisible()) return;
            ADD_FAILURE() << dialog->metaObject()->className() << " stayed open after Escape";
            dialog->reject();
        });
    }
};

INSTANTIATE_TEST_SUITE_P(Sizes, MeetWindowDialogsLookTest, VLTest::look_sizes(),
                         VLTest::look_size_name);

// The sharing view leaves its backdrop, whose click closes it, on every side, and its card holds
// the snapshot, the save button, the link, the copy button and the QR code, which a phone reads
// as the link shown.
TEST_P(MeetWindowDialogsLookTest, TheSharingViewFitsWithItsBackdropAround) {
    open_look(8, false);
    join();
    main_button(ButtonType::share)->click();
    QPointer<SharingView> sharing = window->findChild<SharingView*>();
    ASSERT_NE(sharing, nullptr);
    ASSERT_TRUE(VLTest::wait_until([&] { return shows_qr_code(sharing); }));
    const QString link = read_qr_code(shoot("meeting_sharing"));
    EXPECT_TRUE(link.startsWith("http://export/")) << link.toStdString();
    bool linkShown = false;
    for (auto* label : sharing->findChildren<QLabel*>()) linkShown |= label->text() == link;
    EXPECT_TRUE(linkShown) << link.toStdString();
    const QRect card = in_window(sharing->content());
    EXPECT_TRUE(window->rect()
                    .adjusted(kOverlayMargin, kOverlayMargin, -kOverlayMargin, -kOverlayMargin)
                    .contains(card))
        << card.width() << "x" << card.height();
    QStringList texts;
    for (QWidget* part : shown_parts(sharing->content())) {
        EXPECT_TRUE(card.contains(in_window(part))) << name_of(part).toStdString();
        texts << name_of(part);
    }
    for (const char* text : {"保存至本地", "复制", "扫描二维码分享"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // A click beside the card, halfway down its left side, closes the view.
    const QPoint beside(card.left() / 2, card.center().y());
    QWidget* under = window->childAt(beside);
    ASSERT_NE(qobject_cast<backdrop*>(under), nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window.get(), beside));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sharing.isNull());
}

// The invitation card keeps its title row with 关闭 in view; whatever else does not fit scrolls
// into view under it. Its QR code reads as the invitation link it shows.
TEST_P(MeetWindowDialogsLookTest, TheInvitationDialogFitsAndScrollsUnderItsCloseButton) {
    open_look(8, false);
    join();
    OnModal<invitation_view> look([&](invitation_view* dialog) {
        EXPECT_TRUE(VLTest::wait_until([&] { return shows_qr_code(dialog); }));
        settle();
        const QImage shot = dialog->grab().toImage();
        save(shot, "invitation");
        EXPECT_EQ(dialog->size(), window->size());
        auto* card = dialog->findChild<QWidget*>("card");
        const QRect inCard(card->mapTo(dialog, QPoint()), card->size());
        EXPECT_TRUE(dialog->rect()
                        .adjusted(kOverlayMargin, kOverlayMargin, -kOverlayMargin, -kOverlayMargin)
                        .contains(inCard));
        QPushButton* close = nullptr;
        for (auto* button : card->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("关闭")) close = button;
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isVisible());
        EXPECT_TRUE(inCard.contains(QRect(close->mapTo(dialog, QPoint()), close->size())));
        // Each part of the page can be brought into view within the card.
        auto* scroller = card->findChild<QScrollArea*>("page_scroller");
        ASSERT_NE(scroller, nullptr);
        const QRect viewport(scroller->viewport()->mapTo(dialog, QPoint()),
                             scroller->viewport()->size());
        EXPECT_TRUE(inCard.contains(viewport));
        scroller->ensureWidgetVisible(dialog->findChild<QLabel*>("qr_code"), 0, 0);
        settle();
        const QImage withCode = dialog->grab().toImage();
        save(withCode, "invitation_qr_code");
        const QString link = read_qr_code(withCode);
        EXPECT_TRUE(link.startsWith("http://invite/")) << link.toStdString();
        bool linkShown = false;
        for (auto* label : dialog->findChildren<QLabel*>()) linkShown |= label->text() == link;
        EXPECT_TRUE(linkShown) << link.toStdString();
        QStringList names;
        for (QWidget* part : shown_parts(dialog->home_page())) {
            scroller->ensureWidgetVisible(part, 0, 0);
            settle();
            const QRect at(part->mapTo(dialog, QPoint()), part->size());
            if (at.width() <= viewport.width() && at.height() <= viewport.height())
                EXPECT_TRUE(viewport.contains(at)) << name_of(part).toStdString();
            names << name_of(part);
        }
        EXPECT_TRUE(names.contains(QStringLiteral("通知成员"))) << names.join(' ').toStdString();
        scroller->ensureVisible(0, 0);
        settle();
        save(dialog->grab().toImage(), "invitation_scrolled_back");
        escape_modal(dialog);
    });
    main_button(ButtonType::add_member)->click();
    ASSERT_TRUE(look.seen());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Without a camera the video source dialog says so under its title, and fits the window.
TEST_P(MeetWindowDialogsLookTest, TheVideoSourceDialogIsTitledAndTellsThatNoCameraIsFound) {
    auto media = std::make_shared<VLTest::recording_media_stack>();
    velorin::conference::conference_service conference(media, "0123456789abcdef0123456789abcdef");
    open_look(8, false);
    window->set_conference(&conference);
    join();
    OnModal<VLVideoInputSelectView> look([&](VLVideoInputSelectView* dialog) {
        settle();
        save(dialog->grab().toImage(), "video_source");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择视频源"));
        expect_within_window(dialog);
        QStringList texts;
        for (QWidget* part : shown_parts(dialog->choice_page())) texts << name_of(part);
        EXPECT_EQ(texts, (QStringList{"直播窗口", "直播屏幕", "未找到摄像头", "取消"}));
        escape_modal(dialog);
    });
    left_button(ButtonType::video)->click();
    ASSERT_TRUE(look.seen());
    EXPECT_FALSE(left_button(ButtonType::video)->isChecked());
}

// Qt's own dialogs and menus speak the program's language: the file dialog of 图片 and the text
// editors' context menu.
TEST_P(MeetWindowDialogsLookTest, QtsOwnDialogAndMenuSpeakChinese) {
    open_look(8, false);
    join();
    OnModal<QFileDialog> look([&](QFileDialog* dialog) {
        settle();
        save(dialog->grab().toImage(), "file_dialog");
        expect_within_window(dialog);
        QStringList texts;
        for (QWidget* part : shown_parts(dialog)) texts << name_of(part);
        const QString all = texts.join('|');
        for (const char* text : {"查找范围", "文件名称", "文件类型", "打开", "取消"})
            EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text << ": " << all.toStdString();
        for (const char* english : {"Look in", "File name", "Open", "Cancel"})
            EXPECT_FALSE(all.contains(QLatin1String(english))) << english;
        escape_modal(dialog);
    });
    main_button(ButtonType::image)->click();
    ASSERT_TRUE(look.seen());

    auto* input = window->chat_panel()->findChild<QTextEdit*>();
    ASSERT_NE(input, nullptr);
    std::unique_ptr<QMenu> menu(input->createStandardContextMenu());
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items << action->text();
    save(menu->grab().toImage(), "text_context_menu");
    for (const char* text : {"撤消", "剪切", "复制", "粘贴", "全选"})
        EXPECT_TRUE(items.join('|').contains(QString::fromUtf8(text)))
            << text << ": " << items.join('|').toStdString();
}

// Escape closes the pen's menu and every overlay of the window as it closes a dialog; the menu
// also gives way to any dialog opened after it.
TEST_P(MeetWindowDialogsLookTest, EscapeClosesEveryMenuAndOverlay) {
    open_look(8, false);
    join();
    const struct {
        const char* name;
        ButtonType opener;
        std::function<QWidget*()> shown;
    } cases[] = {
        {"画笔", ButtonType::pen_menu,
         [&]() -> QWidget* {
             return window->brush_menu()->isVisible() ? window->brush_menu() : nullptr;
         }},
        {"分享", ButtonType::share,
         [&]() -> QWidget* { return window->findChild<SharingView*>(); }},
        {"设置白板背景颜色", ButtonType::theme,
         [&]() -> QWidget* { return window->findChild<settings_theme_view*>(); }},
    };
    for (const auto& c : cases) {
        main_button(c.opener)->click();
        settle();
        QWidget* shown = c.shown();
        ASSERT_NE(shown, nullptr) << c.name;
        press_escape(shown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        EXPECT_EQ(c.shown(), nullptr) << c.name;
    }

    main_button(ButtonType::pen_menu)->click();
    ASSERT_TRUE(window->brush_menu()->isVisible());
    main_button(ButtonType::theme)->click();
    settle();
    EXPECT_FALSE(window->brush_menu()->isVisible());
    ASSERT_NE(window->findChild<settings_theme_view*>(), nullptr);
    press_escape(window->findChild<settings_theme_view*>());

    // The modal ones: the text editor (the invitation, the video source and the file dialog are
    // pressed above).
    main_button(ButtonType::pen_menu)->click();
    OnModal<textinput_dialog> editor([&](textinput_dialog* dialog) {
        EXPECT_FALSE(window->brush_menu()->isVisible());
        escape_modal(dialog);
    });
    main_button(ButtonType::text_input)->click();
    ASSERT_TRUE(editor.seen());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
