#include "app/board_fixture.h"

#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "widget/commandbar.h"
#include "widget/glcanvaswrapper.h"
#include "widget/labelwidget.h"
#include "widget/mediaboardwidget.h"
#include "widget/meetnavigationbar.h"
#include "widget/meetwindow.h"
#include "widget/native_layer.h"
#include "widget/rootwidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>

#include <nlohmann/json.hpp>

#include <string>

using mardusk::velorin::widget::LabelType;
using mardusk::velorin::widget::mediaboardwidget;
using mardusk::velorin::widget::MeetWindow;
using mardusk::velorin::widget::native_layer;
using mardusk::velorin::widget::rootwidget;
using VLTest::AppWorld;

namespace {

// The page the meeting shows, light all over: the loading animation and ink are dark.
constexpr const char* kPageColour = "#ffe0f0ff";
// A channel sum below this is the loading animation's grey or the pen's black.
constexpr int kDark = 3 * 160;

// Page 2 of 2 as the board server sends it to a participant that enters.
std::string meetingPage() {
    const std::string none = "00000000-0000-0000-0000-000000000000";
    return nlohmann::json{{"packetType", 4},
                          {"_id", "6a1c1e2e-0c55-4a57-9d5f-7f1b2a3c4d5e"},
                          {"meetingId", "T"},
                          {"senderId", none},
                          {"sessionId", none},
                          {"targetId", none},
                          {"isFragment", false},
                          {"hasMoreData", false},
                          {"bgColor", kPageColour},
                          {"title", "page"},
                          {"pageNo", 2},
                          {"pageSum", 2},
                          {"pageId", "5b0f3c2a-7d41-4e8b-a6c2-1e9d8f7a6b5c"},
                          {"widgets", nlohmann::json::array()}}
        .dump();
}

// Dark pixels in the square of that half side around the point.
int darkPixelsAround(const QImage& image, QPoint centre, int half) {
    int dark = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y)
        for (int x = centre.x() - half; x <= centre.x() + half; ++x) {
            const QRgb pixel = image.pixel(x, y);
            dark += qRed(pixel) + qGreen(pixel) + qBlue(pixel) < kDark;
        }
    return dark;
}

class BoardLoadingTest : public VLTest::BoardTest {
protected:
    void TearDown() override {
        AppWorld::get().stand_in().command({{"cmd", "page"}, {"topicId", "T"}, {"serve", false}});
        rootwidget::instance()->close_window(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BoardTest::TearDown();
    }

    // Enters the board, whose page the board server does not send yet, through its window.
    void enter_waiting() {
        AppWorld::get().stand_in().command({{"cmd", "page"}, {"topicId", "T"}, {"serve", false}});
        // In the topic and its chat room: from here on the page would come.
        ASSERT_TRUE(enter_window());
        QWidget* window = rootwidget::instance()->window();
        m_canvas = window->findChild<mediaboardwidget*>()->canvas_wrapper()->canvas();
        m_window = window->findChild<MeetWindow*>();
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(VLTest::wait_until([&] { return m_canvas->isValid(); }));
    }
    QString page_counter() const {
        return m_window->navigation_bar()
            ->commandBar()
            ->find_label(LabelType::page_counter)
            ->text();
    }
    // A press and a drag across the canvas's middle, as a pen stroke is drawn.
    void drag() {
        const QPoint from = m_canvas->rect().center() - QPoint(120, 40);
        send(QEvent::MouseButtonPress, from);
        for (int step = 1; step <= 12; ++step) {
            send(QEvent::MouseMove, from + QPoint(20 * step, 7 * step));
            QApplication::processEvents();
        }
        send(QEvent::MouseButtonRelease, from + QPoint(240, 84));
    }
    void send(QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, m_canvas->mapToGlobal(at), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(m_canvas, &event);
    }
    QImage frame() { return m_canvas->grabFramebuffer(); }

    QOpenGLWidget* m_canvas = nullptr;
    MeetWindow* m_window = nullptr;
};

}  // namespace

// Until the meeting's page has come the board shows that it is loading, with no page number, and
// takes no ink; then it shows that page and its number, and nothing drawn meanwhile. On the first
// entry and on entering again, each time the page comes late.
TEST_F(BoardLoadingTest, TheBoardShowsItIsLoadingAndTakesNoInkUntilTheMeetingsPageComes) {
    for (const char* entry : {"first entry", "entering again"}) {
        SCOPED_TRACE(entry);
        enter_waiting();
        const QPoint middle = m_canvas->rect().center();
        EXPECT_TRUE(VLTest::wait_until([&] { return darkPixelsAround(frame(), middle, 30) > 20; }))
            << "the loading animation in the board's middle";
        EXPECT_EQ(page_counter().trimmed(), "");
        drag();
        VLTest::wait_until([] { return false; }, 300);
        EXPECT_EQ(page_counter().trimmed(), "");
        EXPECT_FALSE(VLCore::getChannelBoard()->getCurrentPage());

        AppWorld::get().stand_in().push(3, 3, meetingPage(), "S");
        ASSERT_TRUE(VLTest::wait_until([&] { return page_counter().trimmed() == "2/2"; }, 20000));
        const auto page = VLCore::getChannelBoard()->getCurrentPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getPageNo(), 2);
        EXPECT_TRUE(page->getMarkableLayer()->getStrokes().empty()) << "the drag drew nothing";
        EXPECT_TRUE(VLTest::wait_until([&] {
            const QImage shown = frame();
            return darkPixelsAround(shown, middle, 150) == 0 &&
                   shown.pixel(middle) == QColor(kPageColour).rgb();
        })) << "the page, without the animation or ink";

        native_layer::instance()->leave_mediaboard();
        ASSERT_TRUE(VLTest::wait_until([] { return !rootwidget::instance()->window(); }));
    }
}
