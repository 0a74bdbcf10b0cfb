/*
 * Tests choosing what to share live, from the rule for a single window up to the picker dialog.
 * The rule is checked on plain facts, the X11 listing on real windows of other processes, and the
 * picker on a fixed list, so its results do not depend on the desktop. Picker choices are read
 * from its video_source_selected signal, whose arguments are the source and a flag that is true on
 * cancelling. The tests add cameras and call initUi() before they look for buttons.
 */
#include "app/app_fixture.h"
#include "conference/live_source_interface.h"
#include "conference/live_source_interface_x11.h"
#include "conference/shareable_window.h"
#include "widget/vlvideoinputselectview.h"

#include <QGuiApplication>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mardusk::velorin::widget::VLVideoInputSelectView;
using velorin::conference::is_shareable_window;
using velorin::conference::live_source;
using velorin::conference::window_facts;

constexpr long kOwnPid = 4000;

TEST(ShareableWindow, OnlyOtherProgramsShownTitledWindowsAbove100Pixels) {
    // Both limits are exclusive: 101 x 101 is shared, while 100 in either direction is refused.
    // Each refused row breaks just one condition, so a failure points at the rule concerned.
    const struct {
        window_facts window;
        bool shared;
    } cases[] = {
        {{1, true, "Editor", 101, 101}, true},   {{1, true, "Editor", 100, 500}, false},
        {{1, true, "Editor", 500, 100}, false},  {{kOwnPid, true, "Velorin", 800, 600}, false},
        {{1, false, "Hidden", 800, 600}, false}, {{1, true, "", 800, 600}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_shareable_window(c.window, kOwnPid), c.shared)
            << c.window.title << " " << c.window.width << "x" << c.window.height;
}

// Every call starts from an empty vector and a new interface object, so nothing from an earlier
// listing remains.
std::vector<live_source> desktop_windows() {
    std::vector<live_source> windows;
    velorin::conference::live_source_interface_x11().list_windows(windows);
    return windows;
}

// Another program's windows are listed with their title and size; this program's and small ones
// are not.
TEST(DesktopWindows, ListsOtherProgramsWindowsAbove100Pixels) {
    QWidget own;
    own.setWindowTitle("own window");
    own.resize(400, 300);
    own.show();
    // The own window has to be on the screen before the listing, or its absence would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QProcess shared, narrow;
    shared.start("xev", {"-geometry", "300x200"});
    // Only the width of 100 rules this window out, as its height of 500 is well above the limit.
    narrow.start("xev", {"-geometry", "100x500"});
    ASSERT_TRUE(shared.waitForStarted());
    ASSERT_TRUE(narrow.waitForStarted());
    std::vector<live_source> windows;
    EXPECT_TRUE(VLTest::wait_until([&] {
        windows = desktop_windows();
        return std::any_of(windows.begin(), windows.end(),
                           [](const live_source& w) { return w.name == "Event Tester"; });
    }));
    QTest::qWait(300);  // the narrow one has had time to appear too
    windows = desktop_windows();
    // Both xev windows have the same title, so the count tells them apart: exactly one, sized 300
    // x 200, means that the narrow one was left out.
    int listed = 0;
    for (const auto& window : windows) {
        EXPECT_NE(window.name, "own window");
        if (window.name != "Event Tester") continue;
        ++listed;
        EXPECT_EQ(window.type, live_source::kWindow);
        EXPECT_NE(window.handle, 0);
        EXPECT_EQ(window.width, 300);
        EXPECT_EQ(window.height, 200);
    }
    EXPECT_EQ(listed, 1);
    for (QProcess* program : {&shared, &narrow}) {
        program->kill();
        program->waitForFinished();
    }
}

// Two windows to choose from, whatever the desktop shows.
class listed_windows : public velorin::conference::live_source_interface {
public:
    void list_windows(std::vector<live_source>& windows) override {
        for (const char* title : {"Editor", "Browser"}) {
            live_source window;
            window.type = live_source::kWindow;
            // Taken before the push, so from an empty vector Editor gets 0 + 10 = 10 and Browser 1
            // + 10 = 11.
            window.handle = static_cast<long>(windows.size()) + 10;
            window.name = title;
            window.width = 640;
            window.height = 480;
            windows.push_back(window);
        }
    }
};

class SharePicker : public ::testing::Test {
protected:
    // initUi() is left to each test, so that a camera can be added before it.
    void SetUp() override {
        m_picker.setDesktopSourceEnabled(true);
        m_picker.setWindowSourceEnabled(true);
    }

    QStringList button_texts() const {
        QStringList texts;
        for (const auto* button : m_picker.choice_page()->findChildren<QPushButton*>())
            texts << button->text();
        return texts;
    }
    QPushButton* button(const QString& text) const {
        for (auto* found : m_picker.choice_page()->findChildren<QPushButton*>())
            if (found->text() == text) return found;
        return nullptr;
    }
    static live_source chosen(const QList<QVariant>& emitted) {
        return emitted.at(0).value<live_source>();
    }

    VLVideoInputSelectView m_picker{nullptr, std::make_shared<listed_windows>()};
    // Declared after m_picker, whose address it takes. It records from construction on, so the
    // counts in a test cover every emission since then.
    QSignalSpy m_chosen{&m_picker, &VLVideoInputSelectView::video_source_selected};
};

TEST_F(SharePicker, WithoutCamerasOffersWindowScreenAndCancelInOrder) {
    m_picker.initUi();
    EXPECT_EQ(button_texts(), (QStringList{"直播窗口", "直播屏幕", "取消"}));
    // Window and screen count as sources; the cancel button does not.
    EXPECT_EQ(m_picker.sourceCount(), 2);
    EXPECT_EQ(m_picker.pages()->currentIndex(), 0);
}

TEST_F(SharePicker, ChoicesReportTheirSourceOnce) {
    live_source camera;
    camera.type = live_source::kCamera;
    camera.name = "Cam A";
    camera.device_id = "id-a";
    m_picker.addVideoSource(camera);
    m_picker.initUi();
    EXPECT_EQ(button_texts(), (QStringList{"直播窗口", "直播屏幕", "Cam A", "取消"}));
    EXPECT_EQ(m_picker.sourceCount(), 3);

    button("Cam A")->click();
    ASSERT_EQ(m_chosen.count(), 1);
    EXPECT_EQ(chosen(m_chosen.at(0)).device_id, "id-a");
    // The test gave the camera no size; 320 x 240 is what the picker's signal carries.
    EXPECT_EQ(chosen(m_chosen.at(0)).width, 320);
    EXPECT_EQ(chosen(m_chosen.at(0)).height, 240);
    EXPECT_FALSE(m_chosen.at(0).at(1).toBool());

    button("直播屏幕")->click();
    // The spy is never cleared, so each step has to raise the count by exactly one; a choice
    // reported twice would fail here.
    ASSERT_EQ(m_chosen.count(), 2);
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(chosen(m_chosen.at(1)).type, live_source::kScreen);
    EXPECT_EQ(chosen(m_chosen.at(1)).width, desktop.width());
    EXPECT_EQ(chosen(m_chosen.at(1)).height, desktop.height());

    button("取消")->click();
    ASSERT_EQ(m_chosen.count(), 3);
    EXPECT_EQ(chosen(m_chosen.at(2)).type, live_source::kNone);
    // Cancelling still emits the signal, with a source of type kNone and the flag set.
    EXPECT_TRUE(m_chosen.at(2).at(1).toBool());

    m_picker.show();
    m_picker.close();
    ASSERT_EQ(m_chosen.count(), 4) << "closing the dialog cancels";
    EXPECT_TRUE(m_chosen.at(3).at(1).toBool());
}

TEST_F(SharePicker, AWindowIsChosenByRowAndStart) {
    m_picker.initUi();
    m_picker.show();
    // The rows need a shown, laid out window before their rectangles can be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_picker));
    button("直播窗口")->click();
    EXPECT_EQ(m_picker.pages()->currentIndex(), 1);
    auto* list = m_picker.window_list();
    EXPECT_FALSE(list->start_button()->isEnabled());
    // Called directly, because a click on the disabled button would not get this far.
    list->onStart(false);
    EXPECT_EQ(m_chosen.count(), 0) << "no current row: start does nothing";

    QListView* rows = list->list();
    // Index 1 is the second row, Browser. visualRect() answers in viewport coordinates, which is
    // why the click goes to the viewport and not to the list.
    const QRect second = rows->visualRect(rows->model()->index(1, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(list->start_button()->isEnabled());
    list->start_button()->click();
    ASSERT_EQ(m_chosen.count(), 1);
    EXPECT_EQ(chosen(m_chosen.at(0)).name, "Browser");
    // 11 is the handle listed_windows gave its second entry, so the row and the reported source
    // belong together.
    EXPECT_EQ(chosen(m_chosen.at(0)).handle, 11);

    list->back_button()->click();
    EXPECT_EQ(m_picker.pages()->currentIndex(), 0);
    // Hidden rather than closed, since closing the dialog reports a cancel, as the test above
    // shows.
    m_picker.hide();
}

}  // namespace
