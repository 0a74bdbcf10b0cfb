/*
 * Checks the command bar from its records to its clicks. A button or label kind yields a record of
 * style, texts and flags, the bar builds a widget from it, and clicks return to a handler with the
 * kind and an open flag. The loudspeaker button also depends on a speaker switch, whose fake
 * device can answer late, fail or change by itself, so those checks wait for the result. The tool
 * bar strip and the tip window are tested at the end. The pictures' resource must be initialised
 * before a style or image uses it.
 */
#include "support/source_path.h"

#include "app/app_fixture.h"
#include "app/fake_speaker.h"
#include "platform/speaker_switch.h"
#include "widget/commandbar.h"
#include "widget/meettoolbar.h"
#include "widget/vlmeettipswnd.h"
#include "widget/vlwidgethead.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

// Stands outside any namespace because Q_INIT_RESOURCE declares an external function; inside one,
// it would name a function that does not exist and fail to link.
static void init_meeting_window_resources() {
    Q_INIT_RESOURCE(meeting_window);
}

using namespace mardusk::velorin::widget;

namespace {

QString image_url(const QString& name) {
    return QStringLiteral("border-image:url(:/assets/%1);").arg(name);
}

class CommandBarTest : public testing::Test {
protected:
    static void SetUpTestSuite() { init_meeting_window_resources(); }

    // Adds the kinds to a fresh bar that installs its row layout.
    CommandBar& row_bar(std::initializer_list<ButtonType> kinds) {
        // The bars are held by pointer, so a reference returned earlier stays valid when another
        // bar makes the vector grow.
        bars.push_back(std::make_unique<CommandBar>(nullptr, speakerSwitch));
        for (ButtonType kind : kinds) bars.back()->add_button(create_button_info(kind));
        // The layout is installed after the buttons, so it can take in all the kinds given.
        bars.back()->use_row_layout();
        return *bars.back();
    }

    // The order matters: the switch refers to the speaker and the bars to the switch, and
    // destruction runs the other way, bars first.
    VLTest::FakeSpeaker speaker;
    mardusk::velorin::util::speaker_switch speakerSwitch{speaker};
    std::vector<std::unique_ptr<CommandBar>> bars;
};

TEST_F(CommandBarTest, EachKindHasItsSizeTooltipPicturesAndFlags) {
    const struct {
        ButtonType kind;
        QSize size;
        const char* tooltip;
        bool checkable;
        // Pieces the style has to contain, not the whole of it; an empty list leaves the rules
        // unchecked.
        std::vector<const char*> rules;
        // A text button's text, drawn by Qt; the others show pictures only.
        const char* text = "";
    } cases[] = {
        {ButtonType::mic,
         {30, 30},
         "麦克风",
         true,
         {"QPushButton:checked{border-image:url(:/assets/cmd_mic_close.png);}",
          "QPushButton:disabled{border-image:url(:/assets/mic_fb.png);}"}},
        {ButtonType::theme,
         {24, 24},
         "设置白板背景颜色",
         false,
         {"QPushButton:hover{border-image:url(:/assets/theme_hover.png);}"}},
        {ButtonType::permission, {125, 36}, "开启权限", true, {}},
        {ButtonType::chat,
         {24, 24},
         "聊天",
         true,
         {"background-color:rgba(0,0,0,0);",
          "QPushButton:hover[unread=\"true\"]{border-image:url(:/assets/chat_hover_unread.png);}"}},
        {ButtonType::close_window,
         {28, 28},
         "关闭",
         true,
         {"QPushButton:hover{background-color:rgb(255,0,0);}"}},
        {ButtonType::speaking_state,
         {70, 30},
         "",
         true,
         {"QPushButton[isPresenter=\"true\"]{border-image:url(:/assets/speaking_off.png);}"}},
        {ButtonType::quit_single_mode,
         {48, 24},
         "退出",
         true,
         {"color:white;", "font-size:14px;", "background-color:rgb(136,136,136);",
          "QPushButton:hover{background-color:rgb(111,111,111);}"},
         "退出"},
    };
    for (const auto& c : cases) {
        const auto info = create_button_info(c.kind);
        const int kind = static_cast<int>(c.kind);
        EXPECT_EQ(info->type(), c.kind);
        EXPECT_EQ(info->tooltip(), QString::fromUtf8(c.tooltip)) << kind;
        EXPECT_EQ(info->checkable(), c.checkable) << kind;
        EXPECT_TRUE(info->enabled()) << kind;
        EXPECT_EQ(info->flat(), false) << kind;
        for (const char* rule : c.rules)
            EXPECT_TRUE(info->style().contains(QString::fromUtf8(rule))) << kind << " " << rule;

        CommandBar& bar = row_bar({c.kind});
        CommandWidget* button = bar.find_button(c.kind);
        // Showing the bar does not show every button: the microphone has no parent and the
        // permission button starts hidden. The button is shown by itself so that its style's size
        // takes effect.
        button->show();
        bar.show();
        EXPECT_EQ(button->size(), c.size) << kind;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text)) << kind;
        // A button has either a picture or a text: the style names a border image exactly when the
        // expected text is empty.
        EXPECT_EQ(info->style().contains("border-image"), !*c.text) << kind;
    }
    // The exception to the table above, where each kind is expected not to be flat.
    EXPECT_TRUE(create_button_info(ButtonType::speaking)->flat());
    // Pins the start of the style: the four size limits come first, followed directly by the
    // normal picture.
    EXPECT_TRUE(
        create_button_info(ButtonType::mic)
            ->style()
            .startsWith(
                QStringLiteral(
                    "QPushButton{min-width:30px;max-width:30px;min-height:30px;max-height:30px;") +
                image_url("cmd_mic_open.png")));
}

// Such a kind still yields a record that can be read, with empty texts and every flag off, so it
// is disabled too.
TEST_F(CommandBarTest, KindsWithoutALookGetAnEmptyRecord) {
    for (ButtonType kind :
         {ButtonType::unused_11, ButtonType::cloud_disk_22, ButtonType::cloud_disk_23,
          ButtonType::unused_26, ButtonType::unused_28}) {
        const auto info = create_button_info(kind);
        EXPECT_TRUE(info->style().isEmpty());
        EXPECT_TRUE(info->tooltip().isEmpty());
        EXPECT_FALSE(info->enabled() || info->flat() || info->checkable());
    }
}

TEST_F(CommandBarTest, LabelRecordsCarryTheirTextsFontsAndGeometry) {
    const auto counter = create_label_info(LabelType::page_counter);
    EXPECT_EQ(counter->text(), "00/00");
    EXPECT_EQ(counter->geometry(), QRectF(100, 100, 50, 20));
    EXPECT_EQ(counter->font().family(), QStringLiteral("微软雅黑"));
    const auto number = create_label_info(LabelType::navi_page_number);
    EXPECT_EQ(number->font().pointSize(), 16);
    EXPECT_EQ(number->font().weight(), 80);
    EXPECT_TRUE(create_label_info(LabelType::file_name)->style().contains("max-width:450px"));

    // A number without a label of its own gives a usable record with default values, not a null
    // one.
    const auto unknown = create_label_info(static_cast<LabelType>(7));
    EXPECT_TRUE(unknown->text().isEmpty());
    EXPECT_TRUE(unknown->style().isEmpty());
    EXPECT_TRUE(unknown->geometry().isNull());
    EXPECT_EQ(unknown->font(), QFont());
}

// Every picture a style or a source names is in the resource tree, and no two look alike.
TEST_F(CommandBarTest, EveryAssetNameLoadsAsADistinctPicture) {
    // A set, so a picture named in several places is tested once and is not reported as its own
    // double.
    QSet<QString> names;
    // The name ends at the first character outside the class, such as a closing bracket. A
    // template like ":/assets/%1" gives no name at all, since "%" is not in the class.
    const QRegularExpression url(QStringLiteral(":/assets/([A-Za-z0-9_.-]+)"));
    auto collect = [&](const QString& text) {
        for (auto it = url.globalMatch(text); it.hasNext();) names.insert(it.next().captured(1));
    };
    // Both bounds are included. The finished styles are read as well because a name put together
    // at run time does not appear whole in the sources.
    for (int kind = kFirstButtonType; kind <= kLastButtonType; ++kind)
        collect(create_button_info(static_cast<ButtonType>(kind))->style());
    QDirIterator sources(QString::fromStdString(VLTest::sourcePath("src")),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        collect(QString::fromUtf8(file.readAll()));
    }
    // Guards the loop below, which would pass without testing anything if the scan found no names.
    ASSERT_GT(names.size(), 60);

    // Maps the digest of a picture's pixels to the first name that had it.
    std::map<QByteArray, QString> seen;
    for (const QString& name : names) {
        const QImage picture(QStringLiteral(":/assets/") + name);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        const QByteArray digest = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()),
            QCryptographicHash::Md5);
        // When the digest is already known, emplace inserts nothing and returns the earlier entry,
        // whose name goes into the failure message.
        const auto [earlier, fresh] = seen.emplace(digest, name);
        EXPECT_TRUE(fresh) << name.toStdString() << " looks like " << earlier->second.toStdString();
    }
}

TEST_F(CommandBarTest, ClicksReportTheKindWithAnOpenFlagThatFlips) {
    CommandBar& bar = row_bar({ButtonType::page_next, ButtonType::mic});
    std::vector<std::pair<ButtonType, bool>> clicks;
    bar.set_button_handler([&](ButtonType kind, bool open) { clicks.emplace_back(kind, open); });
    for (int i = 0; i < 3; ++i) bar.find_button(ButtonType::page_next)->click();
    // The flag starts at false and flips on each click, even for a button that merely turns a
    // page.
    EXPECT_EQ(clicks, (std::vector<std::pair<ButtonType, bool>>{{ButtonType::page_next, false},
                                                                {ButtonType::page_next, true},
                                                                {ButtonType::page_next, false}}));

    // The microphone's look follows the clicks, whatever code made of it before.
    CommandWidget* mic = bar.find_button(ButtonType::mic);
    // Checked by code, the button would be unchecked by an ordinary click. Here the first click
    // reports false and leaves it checked, the second reports true and unchecks it: the look is
    // the opposite of the flag, not of the previous look.
    mic->setChecked(true);
    mic->click();
    EXPECT_TRUE(mic->isChecked());
    EXPECT_EQ(clicks.back(), std::make_pair(ButtonType::mic, false));
    mic->click();
    EXPECT_FALSE(mic->isChecked());

    // Without a handler a click is still accepted and the button toggles as usual.
    CommandBar& silent = row_bar({ButtonType::eraser});
    silent.find_button(ButtonType::eraser)->click();
    EXPECT_TRUE(silent.find_button(ButtonType::eraser)->isChecked());
}

TEST_F(CommandBarTest, PlacementFollowsTheKind) {
    CommandBar& bar =
        row_bar({ButtonType::mic, ButtonType::video, ButtonType::mute_audio, ButtonType::chat,
                 ButtonType::permission, ButtonType::document, ButtonType::speaking_state});
    bar.show();
    // These three are created and can be found through the bar, yet have no parent, so showing the
    // bar does not place them.
    for (ButtonType kind : {ButtonType::mic, ButtonType::video, ButtonType::mute_audio})
        EXPECT_EQ(bar.find_button(kind)->parent(), nullptr) << static_cast<int>(kind);
    EXPECT_EQ(bar.find_button(ButtonType::chat)->parent(), &bar);
    EXPECT_TRUE(bar.find_button(ButtonType::chat)->isVisible());
    // The property must exist with the value false. One that was not set would return an invalid
    // QVariant, which does not equal QVariant(false).
    EXPECT_EQ(bar.find_button(ButtonType::chat)->property("unread"), QVariant(false));
    EXPECT_TRUE(bar.find_button(ButtonType::permission)->isHidden());
    // The record says checkable, but documents are placed without it.
    EXPECT_FALSE(bar.find_button(ButtonType::document)->isCheckable());
    EXPECT_EQ(bar.find_button(ButtonType::speaking_state)->property("isPresenter"),
              QVariant(false));
    EXPECT_EQ(bar.row()->spacing(), 20);

    // Window controls sit close together.
    EXPECT_EQ(row_bar({ButtonType::theme, ButtonType::unused_26}).row()->spacing(),
              CommandBar::kTightRowSpacing);
    // A kind that was not added is reported as nullptr, so callers have to check before using the
    // result.
    EXPECT_EQ(bar.find_button(ButtonType::unused_11), nullptr);
}

TEST_F(CommandBarTest, ASecondButtonOfAKindIsTheOneFoundAndBothReport) {
    CommandBar& bar = row_bar({ButtonType::theme, ButtonType::theme});
    bar.show();
    std::vector<bool> clicks;
    bar.set_button_handler([&](ButtonType, bool open) { clicks.push_back(open); });
    CommandWidget* second = bar.find_button(ButtonType::theme);
    const auto buttons = bar.findChildren<CommandWidget*>();
    ASSERT_EQ(buttons.size(), 2);
    // The children's order is not relied on: whichever button the bar did not return is taken as
    // the other one.
    CommandWidget* first = buttons[0] == second ? buttons[1] : buttons[0];
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    first->click();
    second->click();
    // Each button keeps its own flag. With one flag for the kind, the second click would have
    // reported true.
    EXPECT_EQ(clicks, (std::vector<bool>{false, false}));
}

TEST_F(CommandBarTest, TheLoudspeakerButtonShowsAndSwitchesTheSpeaker) {
    // Set before the bar is made, so the first answer the button gets is already "muted".
    speaker.muted = true;
    CommandBar& muted = row_bar({ButtonType::mute_audio});
    CommandWidget* button = muted.find_button(ButtonType::mute_audio);
    // The state arrives after construction, and the button stays disabled until then.
    ASSERT_TRUE(VLTest::wait_until([&] { return button->isEnabled(); }));
    EXPECT_TRUE(button->isChecked());
    button->click();
    // Waiting between the clicks keeps them from merging into one request. The first click
    // unmutes, the second mutes again, hence false and then true.
    ASSERT_TRUE(VLTest::wait_until([&] { return speaker.recorded().size() == 1; }));
    button->click();
    ASSERT_TRUE(VLTest::wait_until([&] { return speaker.recorded().size() == 2; }));
    EXPECT_EQ(speaker.recorded(), (std::vector<bool>{false, true}));

    // A speaker that fails disables the button made earlier as well as the new one.
    speaker.broken = true;
    CommandWidget* unusable = row_bar({ButtonType::mute_audio}).find_button(ButtonType::mute_audio);
    EXPECT_TRUE(VLTest::wait_until([&] { return !button->isEnabled(); }))
        << "every button follows the speaker";
    EXPECT_TRUE(VLTest::wait_until([&] { return !unusable->isEnabled(); }));
}

// A sound server that accepts and never answers holds neither the bar's making nor a click: the
// button waits for the answer, and follows a mute made elsewhere once the server tells of it.
TEST_F(CommandBarTest, TheLoudspeakerButtonNeverWaitsForTheSpeakerAndFollowsItsChanges) {
    // Holds back the speaker's answers, so the bar is built and clicked while the first one is
    // still outstanding.
    speaker.hold(true);
    VLTest::SpeakerReleaser releaser(speaker);
    CommandWidget* button = row_bar({ButtonType::mute_audio}).find_button(ButtonType::mute_audio);
    EXPECT_FALSE(button->isEnabled()) << "not usable before the speaker answered";
    // click() does nothing on a disabled button, so it is enabled by hand to get clicks in before
    // the answer.
    button->setEnabled(true);
    button->click();
    button->click();
    button->click();
    EXPECT_FALSE(releaser.finish()) << "the GUI thread waited for the speaker";
    ASSERT_TRUE(VLTest::wait_until([&] { return button->isEnabled(); }));
    // Three clicks from the unmuted state ask for true, false, true. How many of them reach the
    // speaker is left open; only the last one is checked.
    ASSERT_TRUE(VLTest::wait_until([&] { return !speaker.recorded().empty(); }));
    EXPECT_EQ(speaker.recorded().back(), true) << "the last of a burst is what the speaker gets";
    ASSERT_TRUE(VLTest::wait_until([&] { return button->isChecked(); }));

    // A change made at the speaker itself, with no click; the button has to follow it in both
    // directions.
    speaker.change(false);
    EXPECT_TRUE(VLTest::wait_until([&] { return !button->isChecked(); }));
    speaker.change(true);
    EXPECT_TRUE(VLTest::wait_until([&] { return button->isChecked(); }));
}

TEST_F(CommandBarTest, LabelsShowTheirBarTextsAndReportReleases) {
    CommandBar bar(nullptr);
    for (LabelType kind : {LabelType::page_counter, LabelType::navi_page_number,
                           LabelType::permission_request_tip, LabelType::file_name})
        bar.add_label(create_label_info(kind));
    bar.use_row_layout();
    EXPECT_EQ(bar.find_label(LabelType::page_counter)->text(), "00/00");
    EXPECT_EQ(bar.find_label(LabelType::permission_request_tip)->text(),
              QStringLiteral("权限控制已开启你可以申请成为主讲人"));
    EXPECT_EQ(bar.find_label(LabelType::file_name)->text(), QStringLiteral("当前文件"));
    EXPECT_EQ(bar.find_label(LabelType::file_name)->alignment(), Qt::AlignCenter);
    // As with buttons, a kind that was not added gives nullptr.
    EXPECT_EQ(bar.find_label(LabelType::navi_total_pages), nullptr);

    Labelwidget* number = bar.find_label(LabelType::navi_page_number);
    // The page number label has no parent, like the microphone button, but the bar still finds it.
    EXPECT_EQ(number->parent(), nullptr);
    std::vector<LabelType> released;
    QObject::connect(number, &Labelwidget::Onclicked,
                     [&](LabelType kind) { released.push_back(kind); });
    // The release alone, without a press before it, is enough to make the label report its kind.
    QTest::mouseRelease(number, Qt::LeftButton);
    EXPECT_EQ(released, std::vector<LabelType>{LabelType::navi_page_number});
}

TEST_F(CommandBarTest, TheToolBarIsAStripWithABottomLine) {
    MeetToolBar bar(nullptr);
    bar.resize(990, 100);
    const QImage shot = bar.grab().toImage();
    // The resize asked for 100 pixels, so this holds only if the bar fixes its own height.
    EXPECT_EQ(bar.height(), MeetToolBar::kHeight);
    EXPECT_EQ(shot.pixelColor(500, 2), QColor(255, 255, 252));
    // Row 43 falls on the grey bottom line, while row 2 shows the fill.
    EXPECT_EQ(shot.pixelColor(500, 43), QColor(204, 204, 204));
}

TEST_F(CommandBarTest, TheTipIsAModalNoticeThatItsCloseButtonHides) {
    QWidget owner;
    // Created with the owner as parent, which deletes it when the test ends.
    auto* tip = new VLMeetTipsWnd(&owner, QStringLiteral("申请发言失败."));
    EXPECT_EQ(tip->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(tip->minimumSize(), QSize(80, 160));
    EXPECT_EQ(tip->head()->title_label()->text(), QStringLiteral("提示"));
    EXPECT_EQ(tip->text_label()->text(), QStringLiteral("申请发言失败."));
    tip->show();
    EXPECT_TRUE(tip->isVisible());
    tip->head()->close_button()->click();
    EXPECT_FALSE(tip->isVisible());
    // Hidden, not gone: the caller may show it again.
    tip->show();
    EXPECT_TRUE(tip->isVisible());
    tip->hide();
}

// The window keeps the distance between the pointer and its corner that it had at the press: (110,
// 110) - (100, 100) = (10, 10).
TEST_F(CommandBarTest, ATipIsDraggedByItsFreeArea) {
    QWidget owner;
    VLMeetTipsWnd tip(&owner, QStringLiteral("x"));
    tip.move(100, 100);
    const QPoint start(110, 110);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), start, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tip, &press);
    for (const QPoint& to : {QPoint(140, 130), QPoint(150, 125)}) {
        // The local position stays the same in each event, so only the global one can move the
        // window. As in real move events, no button changes while the left one is held.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), to, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&tip, &move);
    }
    // The last pointer position minus the distance: (150, 125) - (10, 10). The first move leaves
    // no trace, so the steps do not add up.
    EXPECT_EQ(tip.pos(), QPoint(140, 115));
}

}  // namespace
