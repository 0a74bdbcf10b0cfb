#include "app/panel_fixture.h"
#include "app/recording_board_engine.h"

#include "service/mediaboardsvc.h"
#include "service/whiteboardsvc.h"
#include "view/SharingView.h"
#include "view/settings_theme_view.h"
#include "widget/backdrop.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using mardusk::velorin::service::whiteboardsvc;
using mardusk::velorin::view::settings_theme_view;
using mardusk::velorin::view::SharingView;
using VLTest::AppWorld;

namespace {

constexpr const char* kExport = "/MeetingServer/meeting/export";

QPixmap snapshot() {
    QPixmap picture(400, 300);
    picture.fill(QColor(31, 121, 94));
    return picture;
}

// Enters a meeting before each test, because the title, the file name and the export request all
// draw on its data.
class SharingViewTest : public VLTest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        QJsonObject params = room_params();
        // Markup and a slash in one subject: the first tests the escaping in the title, the second
        // the replacement in the file name.
        params["subject"] = "<b>x</b>";
        params["authorId"] = "u2";
        ASSERT_TRUE(enter(params));
        // The 3 comes back at the end of the default file name, as in "- 3.jpg".
        m_board.update_page_number(3, 5);
    }
    void TearDown() override {
        // The view holds the address of m_board, so it has to go before the members do. After a
        // test that closed the view the pointer is null and the delete does nothing.
        delete m_view.data();
        AppWorld::get().stand_in().overrideHttp(kExport, std::nullopt);
        PanelTest::TearDown();
    }

    void open() {
        // Without a parent nobody else deletes the view: it goes when it closes or in TearDown.
        m_view = new SharingView(snapshot(), nullptr, &m_board);
        // Larger than the 840 by 630 card, which leaves some backdrop to click on.
        m_view->resize(1000, 700);
        m_view->show();
    }
    // Knows the link label by its maximum width of 300. A new width in the view, or a second label
    // with the same one, breaks the tests that read the link.
    QLabel* link() {
        for (auto* label : m_view->findChildren<QLabel*>())
            if (label->maximumWidth() == 300) return label;
        return nullptr;
    }
    QString path(const char* name) { return QString::fromStdString(m_workDir.file(name)); }

    // Declared before the board, which keeps its address, and so destroyed after it.
    VLTest::RecordingBoardEngine m_engine;
    whiteboardsvc m_board{&m_engine};
    // Turns null once the view is deleted, which is how the tests see that it closed.
    QPointer<SharingView> m_view;
};

TEST_F(SharingViewTest, TheExportedLinkShowsAndTheSubjectAsTyped) {
    AppWorld::get().stand_in().overrideHttp(
        kExport, R"({"state":true,"result":{"exportUrl":"http://e","qrCodeUrl":""}})");
    open();
    ASSERT_TRUE(VLTest::wait_until([&] { return link()->text() == "http://e"; }));
    auto* title = m_view->findChild<QLabel*>("title");
    // The title must carry the subject's angle brackets as entities, or they would act as
    // formatting.
    EXPECT_TRUE(title->text().contains("&lt;b&gt;x&lt;/b&gt;")) << qPrintable(title->text());
    EXPECT_FALSE(title->text().contains("<b>"));
    // Only the slash of "<b>x</b>" is replaced, giving "<b>x<_b>"; then come the page number and
    // the extension.
    EXPECT_EQ(m_view->default_file_name(),
              QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) +
                  QDir::separator() + "<b>x<_b> - 3.jpg");
    EXPECT_EQ(form_of(kExport), "sessionId=S&meetingId=T");
}

TEST_F(SharingViewTest, AFailedExportLeavesTheLinkEmpty) {
    AppWorld::get().stand_in().overrideHttp(kExport, R"({"state":false})");
    open();
    ASSERT_TRUE(VLTest::wait_until([] { return received(kExport); }));
    // An empty link is also what shows before the reply, so the test leaves the view time to
    // handle it.
    QTest::qWait(200);
    EXPECT_TRUE(link()->text().isEmpty());
}

// The reply is held back 500 ms and the view is gone by then. The last wait outlasts the delay,
// and the test passes if the reply's arrival does no harm.
TEST_F(SharingViewTest, ALateExportReplyIsDropped) {
    AppWorld::get().stand_in().overrideHttp(kExport, std::nullopt, 500);
    open();
    m_view->close();
    VLTest::run_deferred_deletes();
    EXPECT_TRUE(m_view.isNull());
    QTest::qWait(1000);
}

TEST_F(SharingViewTest, SavingWritesThePictureTheNameAsks) {
    open();
    // A name without an extension is saved as JPEG with ".jpg" added; "a.png" keeps its name and
    // sets the format.
    m_view->save_snapshot_as(path("shot"));
    EXPECT_EQ(QImageReader(path("shot.jpg")).format(), "jpeg");
    m_view->save_snapshot_as(path("a.png"));
    EXPECT_EQ(QImageReader(path("a.png")).format(), "png");

    // Cut to 10 bytes, the file shows by its size whether a later save replaced it.
    QFile::resize(path("a.png"), 10);
    {
        // Set up before the save that raises the box. The block ends this answer before the next
        // one is installed.
        VLTest::MessageBoxAnswer answer(QMessageBox::No);
        m_view->save_snapshot_as(path("a.png"));
        EXPECT_EQ(answer.text(), "目标文件已存在，是否替换?");
    }
    EXPECT_EQ(QFileInfo(path("a.png")).size(), 10);
    {
        VLTest::MessageBoxAnswer answer(QMessageBox::Yes);
        m_view->save_snapshot_as(path("a.png"));
    }
    EXPECT_EQ(QImageReader(path("a.png")).format(), "png");

    VLTest::MessageBoxAnswer failure(QMessageBox::Ok);
    // The folders in the path do not exist and are not created, so the save fails, and the view
    // stays open for another try.
    m_view->save_snapshot_as(path("missing/folder/b.jpg"));
    EXPECT_EQ(failure.text(), "导出页面失败.");
    EXPECT_TRUE(m_view->isVisible());
}

// The subject names one file in the Documents folder, whatever characters it holds.
TEST_F(SharingViewTest, TheDefaultNameSavesIntoTheDocumentsFolder) {
    const QString documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QDir(documents).mkpath(".");
    // Each slash, backslash, tab or newline becomes one underscore, so "a\b", tab, "c", newline,
    // "d" gives "a_b_c_d". With its slash gone, "../up" cannot lead out of the folder. Other
    // characters, Chinese ones included, stay.
    const struct {
        const char* subject;
        const char* file;
    } cases[] = {{"Q3/Q4 review", "Q3_Q4 review - 3.jpg"},
                 {"a\\b\tc\nd", "a_b_c_d - 3.jpg"},
                 {"../up", ".._up - 3.jpg"},
                 {"季度 review", "季度 review - 3.jpg"}};
    // Kept for the whole loop: its text stays empty only if no save raised a box.
    VLTest::MessageBoxAnswer failure(QMessageBox::Ok);
    open();
    for (const auto& c : cases) {
        // The name is worked out at each call, so one open view follows every change of subject.
        mardusk::velorin::service::mediaboardsvc::instance()->set_subject(c.subject);
        const QString name = m_view->default_file_name();
        EXPECT_EQ(name, documents + QDir::separator() + c.file) << c.subject;
        m_view->save_snapshot_as(name);
        EXPECT_EQ(QImageReader(documents + "/" + c.file).format(), "jpeg") << c.subject;
    }
    EXPECT_TRUE(failure.text().isEmpty()) << qPrintable(failure.text());
}

TEST_F(SharingViewTest, TheBackdropClosesTheViewAndTheCardDoesNot) {
    open();
    QTest::mouseClick(m_view->findChild<QWidget*>("content"), Qt::LeftButton);
    // Gives a wrongly started close the time to finish before the view is checked.
    QTest::qWait(50);
    ASSERT_TRUE(m_view);
    QTest::mouseClick(m_view->findChild<mardusk::velorin::widget::backdrop*>(), Qt::LeftButton, {},
                      QPoint(5, 5));
    VLTest::run_deferred_deletes();
    EXPECT_TRUE(m_view.isNull());
}

TEST_F(SharingViewTest, Screenshot) {
    AppWorld::get().stand_in().overrideHttp(
        kExport, R"({"state":true,"result":{"exportUrl":"http://export/T","qrCodeUrl":""}})");
    open();
    ASSERT_TRUE(VLTest::wait_until([&] { return !link()->text().isEmpty(); }));
    QTest::qWait(100);
    auto* content = m_view->findChild<QWidget*>("content");
    EXPECT_EQ(content->size(), QSize(840, 630));
    const QImage shot = VLTest::save_screenshot(content, "sharing");
    // The image is measured in device pixels; dividing by the ratio makes the check hold on scaled
    // screens.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(840, 630));
    // No QR code: nothing drawn where it would show.
    QLabel* qr = nullptr;
    // The label for the QR code is recognised by its graphics effect.
    for (auto* label : content->findChildren<QLabel*>())
        if (label->graphicsEffect()) qr = label;
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(VLTest::traces_around(shot, content, qr), 0);
}

class ThemeTest : public VLTest::AppTest {
protected:
    void SetUp() override {
        VLTest::register_panel_art();
        AppTest::SetUp();
    }

    QPushButton* button(settings_theme_view& view, int id) {
        // The cast relies on the group holding push buttons, and on an id that is one of the
        // view's schemes.
        return static_cast<QPushButton*>(view.schemes()->button(id));
    }

    VLTest::RecordingBoardEngine m_engine;
    whiteboardsvc m_board{&m_engine};
};

// The colour is compared without regard to case, and one that belongs to no scheme, such as
// #FF123456, marks the light one. The view is built anew for each case, after the board has its
// colour.
TEST_F(ThemeTest, TheBoardsBackgroundMarksItsScheme) {
    const struct {
        const char* background;
        int checked;
    } cases[] = {{"#ff1f795e", settings_theme_view::green_scheme},
                 {"#FF212121", settings_theme_view::dark_scheme},
                 {"#FFF5F5F5", settings_theme_view::light_scheme},
                 {"#FF123456", settings_theme_view::light_scheme}};
    for (const auto& c : cases) {
        m_board.update_background_color(c.background);
        settings_theme_view view(nullptr, &m_board);
        EXPECT_EQ(view.schemes()->checkedId(), c.checked) << c.background;
    }
}

TEST_F(ThemeTest, ASchemeSetsInkThenBackgroundAndTheViewStaysOpen) {
    // The width of 7 must come back in every ink call: a scheme changes the colour and keeps the
    // width.
    m_board.set_pen_style(0, "#FFFF0000", 7);
    // Drops what the setup above recorded, so that the list starts with the first click.
    m_engine.calls.clear();
    QPointer<settings_theme_view> view = new settings_theme_view(nullptr, &m_board);
    view->show();
    button(*view, settings_theme_view::dark_scheme)->click();
    button(*view, settings_theme_view::green_scheme)->click();
    button(*view, settings_theme_view::light_scheme)->click();
    button(*view, settings_theme_view::light_scheme)->click();
    // Ink goes before background in each pair. The dark and green schemes take white ink, the
    // light one black, and a click on the scheme already chosen sends both calls again.
    EXPECT_EQ(m_engine.calls,
              QStringList({"setInkStyle(0, #FFFFFFFF, 7)", "setBackgroundColor(#FF212121)",
                           "setInkStyle(0, #FFFFFFFF, 7)", "setBackgroundColor(#FF1F795E)",
                           "setInkStyle(0, #FF000000, 7)", "setBackgroundColor(#FFF5F5F5)",
                           "setInkStyle(0, #FF000000, 7)", "setBackgroundColor(#FFF5F5F5)"}));
    EXPECT_TRUE(view->isVisible());

    view->resize(800, 400);
    QTest::qWait(100);
    const QImage shot = VLTest::save_screenshot(view, "theme");
    QPushButton* light = button(*view, settings_theme_view::light_scheme);
    EXPECT_EQ(light->size(), QSize(176, 134));
    // Half of the button's 176 pixels across and one pixel down lies on its top border, whose
    // colour marks the chosen scheme. The ratio turns the point into image pixels.
    const QPoint border = light->mapTo(view.data(), QPoint(88, 1)) * shot.devicePixelRatio();
    EXPECT_EQ(QColor(shot.pixel(border)), QColor(79, 193, 176));

    for (auto* close : view->findChildren<QPushButton*>())
        if (close->text() == "关闭") close->click();
    VLTest::run_deferred_deletes();
    EXPECT_TRUE(view.isNull());
}

}  // namespace
