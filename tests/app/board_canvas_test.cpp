// The board window's canvas driven through Qt's own mouse path (the window system's events as the
// platform hands them to Qt), its frames read back, beside a second participant's board at the
// stand-in whose pixels that participant reports.
#include "app/board_fixture.h"
#include "app/program_screen.h"

#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/number_text.h"
#include "menu/BrushMenu.h"
#include "menu/InkSizeButton.h"
#include "support/child_process.h"
#include "support/meeting_board.h"
#include "widget/button_type.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/glcanvaswrapper.h"
#include "widget/mediaboardwidget.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"
#include "widget/native_layer.h"
#include "widget/rootwidget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLWidget>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using mardusk::velorin::widget::BrushMenu;
using mardusk::velorin::widget::ButtonType;
using mardusk::velorin::widget::InkSizeButton;
using mardusk::velorin::widget::mediaboardwidget;
using mardusk::velorin::widget::MeetWindow;
using mardusk::velorin::widget::native_layer;
using mardusk::velorin::widget::rootwidget;
using VLTest::AppWorld;

// Qt's entry for a window system's mouse event, which QTest's window functions call too; it takes
// positions of a fraction of a pixel, as a pointer device reports them.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

// The board the stand-in's page has, and the second participant's screen of its size: a pixel
// there is a unit of the board.
constexpr double kBoardWidth = 2048;
constexpr double kBoardHeight = 1280;
// Channel levels by which a pixel that shows the page again may differ from the page before.
constexpr int kSameColour = 3;

bool same_colour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= kSameColour &&
           std::abs(qGreen(a) - qGreen(b)) <= kSameColour &&
           std::abs(qBlue(a) - qBlue(b)) <= kSameColour;
}

// The board window of a board whose first page the stand-in served, entered by its host with
// drawing open to all.
class BoardCanvasTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        VLTest::StandIn& standIn = AppWorld::get().stand_in();
        standIn.command({{"cmd", "page"}, {"topicId", "T"}});
        QJsonObject params = board_params();
        QJsonObject info = params["meetingInfo"].toObject();
        info["onPermission"] = 0;
        params["meetingInfo"] = info;
        native_layer::instance()->enter_mediaboard(params);
        standIn.command({{"cmd", "page"}, {"topicId", "T"}, {"serve", false}});
        ASSERT_NE(rootwidget::instance()->window(), nullptr);
        auto* host = rootwidget::instance()->window()->findChild<mediaboardwidget*>();
        ASSERT_NE(host, nullptr);
        meeting = host->meet_window();
        canvas = host->canvas_wrapper()->canvas();
        ASSERT_TRUE(VLTest::wait_until(
            [&] {
                const auto board = VLCore::getChannelBoard();
                return canvas->isValid() && board && board->getCurrentPage() &&
                       button(ButtonType::pen_menu)->isEnabled();
            },
            30000));
        page_id = VLCore::getChannelBoard()->getCurrentPage()->getId().str();
    }
    void TearDown() override {
        rootwidget::instance()->close_window(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BoardTest::TearDown();
    }

    mardusk::velorin::widget::CommandWidget* button(ButtonType type) const {
        const auto* bar = meeting->main_tool_bar();
        auto* found = bar->middle_bar()->find_button(type);
        return found ? found : bar->right_bar()->find_button(type);
    }
    void click(ButtonType type) const { QTest::mouseClick(button(type), Qt::LeftButton); }
    // The pen of that size from the brush menu, which closes again.
    void choose_pen(const QString& size) const {
        BrushMenu* menu = meeting->brush_menu();
        click(ButtonType::pen_menu);
        ASSERT_TRUE(menu->isVisible());
        for (auto* sizeButton : menu->findChildren<InkSizeButton*>())
            if (sizeButton->sizeText() == size && sizeButton->isVisible())
                QTest::mouseClick(sizeButton, Qt::LeftButton);
        click(ButtonType::pen_menu);
        ASSERT_FALSE(menu->isVisible());
    }

    // A mouse event at that point of the canvas, `delayMs` after the previous one, through the
    // path of the window system's events.
    void mouse(QEvent::Type type, QPointF at, int delayMs = 0) {
        if (delayMs > 0) QTest::qWait(delayMs);
        QWindow* window = canvas->window()->windowHandle();
        const QPointF local = QPointF(canvas->mapTo(canvas->window(), QPoint())) + at;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        if (type == QEvent::MouseButtonPress) buttons = Qt::LeftButton;
        if (type == QEvent::MouseButtonRelease) buttons = Qt::NoButton;
        // Apart by more than a double click's interval: each press begins a stroke of its own.
        timestamp += delayMs + 1000;
        qt_handleMouseEvent(window, local, window->mapToGlobal(local.toPoint()), buttons, button,
                            type, Qt::NoModifier, timestamp);
        QCoreApplication::processEvents();
    }

    // What the canvas shows, drawn by the engine into the canvas's frame buffer.
    QImage frame() const { return canvas->grabFramebuffer(); }
    // The board's point under that point of the canvas, within a unit or two.
    QPoint on_board(QPointF at) const {
        return QPoint(static_cast<int>(std::lround(at.x() / canvas->width() * kBoardWidth)),
                      static_cast<int>(std::lround(at.y() / canvas->height() * kBoardHeight)));
    }

    // The second participant's board, showing this one's page, watching those of its pixels.
    std::unique_ptr<VLTest::ChildProcess> start_peer(const std::vector<QPoint>& watched) const {
        std::string points;
        for (const QPoint& point : watched)
            points += std::to_string(point.x()) + "," + std::to_string(point.y()) + ";";
        auto peer = std::make_unique<VLTest::ChildProcess>(
            VLTest::builtProgram("tests/meeting_peer"),
            std::vector<std::string>{AppWorld::get().stand_in().portText(), "u2", "S2", "T", "12",
                                     points, page_id});
        EXPECT_TRUE(peer->waitForText("ready")) << peer->output();
        return peer;
    }
    // Waits, the event loop turning, until the peer has said a line that satisfies the condition.
    template <class Condition>
    static bool peer_says(VLTest::ChildProcess& peer, Condition condition) {
        return VLTest::wait_until(
            [&] { return peer.waitForLine(condition, std::chrono::milliseconds(20)); }, 60000);
    }

    MeetWindow* meeting = nullptr;
    QOpenGLWidget* canvas = nullptr;
    std::string page_id;
    Qt::MouseButtons buttons;
    int timestamp = 0;
};

// However few points a stroke keeps, it shows on the canvas it was drawn on and on the other
// participant's board, and the eraser chosen in the tool bar takes it from both: a click, a press
// whose pointer trembles within a pixel, a quick stroke of one move (all Qt leaves of a drag it
// merged), a release away from the press with no move between, two moves and ten points.
TEST_F(BoardCanvasTest, StrokesOfEveryLengthShowOnBothBoardsAndTheEraserTakesThem) {
    constexpr auto kPress = QEvent::MouseButtonPress;
    constexpr auto kMove = QEvent::MouseMove;
    constexpr auto kRelease = QEvent::MouseButtonRelease;
    struct Step {
        QEvent::Type type;
        QPointF offset;
        int delayMs;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        size_t kept;
    };
    std::vector<Step> tenPoints = {{kPress, {0, 0}, 0}};
    for (int i = 1; i <= 8; ++i) tenPoints.push_back({kMove, {10.0 * i, 0}, 5});
    tenPoints.push_back({kRelease, {90, 0}, 5});
    const std::vector<Row> rows = {
        {"a click", {{kPress, {0, 0}, 0}, {kRelease, {0, 0}, 0}}, 1},
        {"a press that trembles within a pixel",
         {{kPress, {0, 0}, 0}, {kMove, {0.4, 0.3}, 10}, {kRelease, {0, 0}, 10}},
         1},
        {"one move, released there, 30 ms apart",
         {{kPress, {0, 0}, 0}, {kMove, {30, 20}, 30}, {kRelease, {30, 20}, 30}},
         2},
        {"released away from the press, no move between",
         {{kPress, {0, 0}, 0}, {kRelease, {40, 0}, 30}},
         2},
        {"two moves",
         {{kPress, {0, 0}, 0}, {kMove, {20, 0}, 10}, {kMove, {40, 0}, 10}, {kRelease, {40, 0}, 10}},
         3},
        {"ten points", tenPoints, 10},
    };
    // Each row starts at (kLeft, its y), left of the chat panel and below the brush menu's place;
    // the point watched on both boards, a pixel on from there, lies inside the ink of any of them.
    constexpr double kLeft = 100;
    const auto rowY = [](size_t row) { return 90.0 + 75.0 * static_cast<double>(row); };
    std::vector<QPoint> watchedHere, watchedThere;
    for (size_t row = 0; row < rows.size(); ++row) {
        const QPointF watched(kLeft + 1, rowY(row));
        watchedHere.push_back(watched.toPoint());
        watchedThere.push_back(on_board(watched));
    }

    choose_pen("8");
    const auto peer = start_peer(watchedThere);
    ASSERT_FALSE(HasFailure());
    const QImage before = frame();

    for (size_t row = 0; row < rows.size(); ++row)
        for (const Step& step : rows[row].steps)
            mouse(step.type, QPointF(kLeft, rowY(row)) + step.offset, step.delayMs);
    QImage drawn;
    VLTest::wait_until(
        [&] {
            drawn = frame();
            for (const QPoint& at : watchedHere)
                if (same_colour(drawn.pixel(at), before.pixel(at))) return false;
            return true;
        },
        20000);
    drawn.save(VLTest::screenshot("board_canvas_strokes.png"));
    for (size_t row = 0; row < rows.size(); ++row) {
        const char* what = rows[row].what;
        EXPECT_FALSE(same_colour(drawn.pixel(watchedHere[row]), before.pixel(watchedHere[row])))
            << what << ": shown here";
        EXPECT_TRUE(peer_says(*peer,
                              [&](const std::string& line) {
                                  return line.rfind("inked " + std::to_string(row) + " ", 0) == 0;
                              }))
            << what << ": shown there\n"
            << peer->output();
        // The other board keeps the points this one sent: the row's stroke starts at its y.
        std::string stroke;
        EXPECT_TRUE(
            peer_says(*peer,
                      [&](const std::string& line) {
                          if (line.rfind("stroke ", 0) != 0) return false;
                          const std::string first = VLTest::strokePoints(line).front();
                          const float y = VLCore::toFloat(first.substr(first.find(',') + 1));
                          if (std::fabs(y - static_cast<float>(watchedThere[row].y())) > 2.0f)
                              return false;
                          stroke = line;
                          return true;
                      }))
            << what << "\n"
            << peer->output();
        EXPECT_EQ(VLTest::strokePoints(stroke).size(), rows[row].kept) << what << "\n" << stroke;
    }

    // The eraser drawn down across the start of each stroke.
    click(ButtonType::eraser);
    for (size_t row = 0; row < rows.size(); ++row) {
        const QPointF start(kLeft, rowY(row));
        mouse(kPress, start - QPointF(0, 15));
        for (const double dy : {-5.0, 0.0, 5.0, 15.0}) mouse(kMove, start + QPointF(0, dy), 10);
        mouse(kRelease, start + QPointF(0, 15), 10);
    }
    QImage erased;
    VLTest::wait_until(
        [&] {
            erased = frame();
            for (const QPoint& at : watchedHere)
                if (!same_colour(erased.pixel(at), before.pixel(at))) return false;
            return true;
        },
        20000);
    erased.save(VLTest::screenshot("board_canvas_erased.png"));
    for (size_t row = 0; row < rows.size(); ++row) {
        EXPECT_TRUE(same_colour(erased.pixel(watchedHere[row]), before.pixel(watchedHere[row])))
            << rows[row].what << ": erased here";
        EXPECT_TRUE(peer_says(
            *peer,
            [&](const std::string& line) { return line == "cleared " + std::to_string(row); }))
            << rows[row].what << ": erased there\n"
            << peer->output();
    }
    EXPECT_EQ(peer->finish(), 0) << peer->output();
}

}  // namespace
