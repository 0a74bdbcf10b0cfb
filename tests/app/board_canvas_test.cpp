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
#include "service/mediaboardsvc.h"
#include "support/child_process.h"
#include "support/ink_gaps.h"
#include "support/meeting_board.h"
#include "support/pdf_writer.h"
#include "support/temp_dir.h"
#include "widget/button_type.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/glcanvaswrapper.h"
#include "widget/local_picture.h"
#include "widget/mediaboardwidget.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"
#include "widget/rootwidget.h"

#include <QFile>
#include <QImage>
#include <QOpenGLWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using mardusk::velorin::widget::BrushMenu;
using mardusk::velorin::widget::ButtonType;
using mardusk::velorin::widget::InkSizeButton;
using mardusk::velorin::widget::mediaboardwidget;
using mardusk::velorin::widget::MeetWindow;
using mardusk::velorin::widget::rootwidget;
using VLTest::AppWorld;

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
        // Under a session id the engine takes as it is: it reads any other as the nil id, under
        // which the stand-in knows no meeting to tell of this participant's uploads.
        mardusk::velorin::service::mediaboardsvc::instance()->logout();
        ASSERT_EQ(mardusk::velorin::service::mediaboardsvc::instance()->login(
                      "u1", "5e55a001-0000-4000-8000-000000000001"),
                  0);
        VLTest::StandIn& standIn = AppWorld::get().stand_in();
        standIn.command({{"cmd", "page"}, {"topicId", "T"}});
        QJsonObject params = board_params();
        QJsonObject info = params["meetingInfo"].toObject();
        info["onPermission"] = 0;
        params["meetingInfo"] = info;
        // The page is served to this entry's join only.
        ASSERT_TRUE(enter_window(params));
        standIn.command({{"cmd", "page"}, {"topicId", "T"}, {"serve", false}});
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
    // path of the window system's events; a double click is one whole.
    void mouse(QEvent::Type type, QPoint at, int delayMs = -1) const {
        QWindow* window = canvas->window()->windowHandle();
        const QPoint local = canvas->mapTo(canvas->window(), at);
        switch (type) {
            case QEvent::MouseButtonPress:
                return QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, local, delayMs);
            case QEvent::MouseMove:
                return QTest::mouseMove(window, local, delayMs);
            case QEvent::MouseButtonRelease:
                return QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, local, delayMs);
            case QEvent::MouseButtonDblClick:
                return QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, local, delayMs);
            default:
                ADD_FAILURE() << "no mouse event of type " << type;
        }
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
    // Waits, the event loop turning, until the peer has said a line that satisfies the condition,
    // of its lines from the index `from` on.
    template <class Condition>
    static bool peer_says(VLTest::ChildProcess& peer, Condition condition, size_t from = 0) {
        return VLTest::wait_until(
            [&] { return peer.waitForLine(condition, std::chrono::milliseconds(20), from); },
            60000);
    }

    MeetWindow* meeting = nullptr;
    QOpenGLWidget* canvas = nullptr;
    std::string page_id;
};

// However few points a stroke keeps, it shows on the canvas it was drawn on and on the other
// participant's board, and the eraser chosen in the tool bar takes it from both: a click, a double
// click, a long press, a quick stroke of one move (all Qt leaves of a drag whose moves it merged),
// a release away from the press with no move between, two moves and ten points.
TEST_F(BoardCanvasTest, StrokesOfEveryLengthShowOnBothBoardsAndTheEraserTakesThem) {
    constexpr auto kPress = QEvent::MouseButtonPress;
    constexpr auto kMove = QEvent::MouseMove;
    constexpr auto kRelease = QEvent::MouseButtonRelease;
    struct Step {
        QEvent::Type type;
        QPoint offset;
        int delayMs;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        size_t kept;
    };
    std::vector<Step> tenPoints = {{kPress, {0, 0}, 0}};
    for (int i = 1; i <= 8; ++i) tenPoints.push_back({kMove, {10 * i, 0}, 5});
    tenPoints.push_back({kRelease, {90, 0}, 5});
    const std::vector<Row> rows = {
        {"a click", {{kPress, {0, 0}, 0}, {kRelease, {0, 0}, 0}}, 1},
        {"a double click", {{QEvent::MouseButtonDblClick, {0, 0}, 0}}, 1},
        {"a long press", {{kPress, {0, 0}, 0}, {kRelease, {0, 0}, 400}}, 1},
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
    constexpr int kLeft = 100;
    const auto rowY = [](size_t row) { return 80 + 70 * static_cast<int>(row); };
    std::vector<QPoint> watchedHere, watchedThere;
    for (size_t row = 0; row < rows.size(); ++row) {
        const QPoint watched(kLeft + 1, rowY(row));
        watchedHere.push_back(watched);
        watchedThere.push_back(on_board(watched));
    }

    choose_pen("8");
    const auto peer = start_peer(watchedThere);
    ASSERT_FALSE(HasFailure());
    const QImage before = frame();

    for (size_t row = 0; row < rows.size(); ++row)
        for (const Step& step : rows[row].steps)
            mouse(step.type, QPoint(kLeft, rowY(row)) + step.offset, step.delayMs);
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
        const QPoint start(kLeft, rowY(row));
        mouse(kPress, start - QPoint(0, 15));
        for (const int dy : {-5, 0, 5, 15}) mouse(kMove, start + QPoint(0, dy), 10);
        mouse(kRelease, start + QPoint(0, 15), 10);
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

// The path's points, fractions of the picture, in its pixels.
std::vector<QPointF> in_pixels(const QImage& picture, const std::vector<QPointF>& path) {
    std::vector<QPointF> points;
    for (const QPointF& fraction : path)
        points.emplace_back(fraction.x() * picture.width(), fraction.y() * picture.height());
    return points;
}

// The thinnest pen's line stays whole on a board drawn smaller beside the minutes: a diagonal and
// a curve, drawn on the board at its size and on the board shrunk by the open panel.
TEST_F(BoardCanvasTest, ThinInkStaysWholeOnABoardShrunkByASidePanel) {
    // The chat panel's overlay would lie over the shrunk board.
    click(ButtonType::chat);
    choose_pen("1");
    // Points every few pixels, as a drag gives them, as fractions of the canvas.
    std::vector<QPointF> diagonal, curve;
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        diagonal.emplace_back(0.1 + 0.35 * t, 0.15 + 0.7 * t);
        const double angle = 1.5 * t;
        curve.emplace_back(0.55 + 0.35 * std::sin(angle), 0.85 - 0.7 * (1 - std::cos(angle)));
    }
    // Drags along the path; answers where the pointer went, as fractions of the canvas.
    const auto draw = [&](const std::vector<QPointF>& path) {
        std::vector<QPointF> went;
        for (size_t i = 0; i < path.size(); ++i) {
            const QPoint at =
                QPointF(path[i].x() * canvas->width(), path[i].y() * canvas->height()).toPoint();
            mouse(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, at, 2);
            if (i + 1 == path.size()) mouse(QEvent::MouseButtonRelease, at, 2);
            went.emplace_back(static_cast<double>(at.x()) / canvas->width(),
                              static_cast<double>(at.y()) / canvas->height());
        }
        return went;
    };
    const auto settled_frame = [&] {
        QImage shown;
        // Drawn into the ink cache once finished; the frames after that stay the same.
        VLTest::wait_until(
            [&] {
                const QImage previous = shown;
                QTest::qWait(100);
                shown = frame();
                return shown == previous;
            },
            5000);
        return shown;
    };
    const QSize whole = canvas->size();
    diagonal = draw(diagonal);
    const QImage atItsSize = settled_frame();
    click(ButtonType::meeting_minutes);
    ASSERT_TRUE(VLTest::wait_until([&] { return canvas->width() < whole.width() * 2 / 3; }));
    curve = draw(curve);
    const QImage shrunk = settled_frame();
    atItsSize.save(VLTest::screenshot("board_canvas_thin_ink.png"));
    shrunk.save(VLTest::screenshot("board_canvas_thin_ink_shrunk.png"));
    EXPECT_EQ(VLTest::inkGapsAlong(atItsSize, in_pixels(atItsSize, diagonal)), 0) << "at its size";
    EXPECT_EQ(VLTest::inkGapsAlong(shrunk, in_pixels(shrunk, diagonal)), 0)
        << "the diagonal, shrunk";
    EXPECT_EQ(VLTest::inkGapsAlong(shrunk, in_pixels(shrunk, curve)), 0)
        << "the curve, drawn shrunk";
}

// A PDF or a PNG picked under another suffix, or none, by the document or the picture button goes
// up to the file server and shows on the other participant's board as the page or the picture it
// is: each lands on the one before, a page on a picture and back, and the middle of what was
// inserted is read back from the other board.
TEST_F(BoardCanvasTest, AFilePickedUnderAnotherSuffixShowsOnTheOtherBoard) {
    // Two pages and two pictures that fill the rect the buttons insert into, unlike byte for
    // byte: each row uploads a file of its own.
    const auto blue_page = [&](const char* name, const std::string& fill) {
        const std::string path = m_workDir.file(name);
        VLTest::writeFile(
            path, VLTest::pdfDocument({
                      "<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 350] /Contents 4 0 R >>",
                      "<< /Length " + std::to_string(fill.size()) + " >>\nstream\n" + fill +
                          "\nendstream",
                  }));
        return QString::fromStdString(path);
    };
    const auto red_picture = [&](const char* name, int width) {
        const QString path = QString::fromStdString(m_workDir.file(name));
        QImage red(width, width * 7 / 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        EXPECT_TRUE(red.save(path, "PNG"));
        return path;
    };
    const auto is_blue = [](int r, int g, int b) { return r < 40 && g < 40 && b > 215; };
    const auto is_red = [](int r, int g, int b) { return r > 215 && g < 40 && b < 40; };
    const struct {
        const char* name;
        QString source;
        ButtonType button;
        std::function<bool(int, int, int)> shown;
    } rows[] = {
        {"document.txt", blue_page("a.pdf", "0 0 1 rg 0 0 500 350 re f"), ButtonType::document,
         is_blue},
        {"picture", red_picture("a.png", 50), ButtonType::image, is_red},
        {"document", blue_page("b.pdf", "0 0 1 rg 0 0 250 350 re f 250 0 250 350 re f"),
         ButtonType::document, is_blue},
        {"picture.txt", red_picture("b.png", 100), ButtonType::document, is_red},
    };
    ASSERT_NE(button(ButtonType::document), nullptr);
    ASSERT_NE(button(ButtonType::image), nullptr);
    const auto peer = start_peer({mardusk::velorin::widget::kLocalPictureRect.center()});
    ASSERT_FALSE(HasFailure());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = QString::fromStdString(m_workDir.file(row.name));
        ASSERT_TRUE(QFile::copy(row.source, path));
        meeting->set_file_chooser(
            [path](QWidget*, const QString&, const QString&, const QString&) { return path; });
        // Only what the other board shows from now on answers this row: the row two before
        // showed the same colour.
        const size_t said = peer->lines().size();
        click(row.button);
        EXPECT_TRUE(peer_says(
            *peer,
            [&](const std::string& line) {
                int r = 0, g = 0, b = 0;
                return std::sscanf(line.c_str(), "shows 0 %d %d %d", &r, &g, &b) == 3 &&
                       row.shown(r, g, b);
            },
            said))
            << peer->output() << AppWorld::get().stand_in().fileRequests().dump();
    }
    EXPECT_EQ(peer->finish(), 0) << peer->output();
}

}  // namespace

// Clicks 38 px apart made through the window system while the GUI thread is busy (a loaded
// machine, frames and peers' ink to handle): Qt hands over each press, release, move and press in
// a batch, and each click is a dot of its own, never a line to the next one.
TEST_F(BoardCanvasTest, TwoClicksOnABusyBoardAreTwoDots) {
    constexpr int kPairs = 12;
    constexpr int kApart = 38;
    // What a dot spans at most on the board, in its units: a click has no travel of its own.
    constexpr float kDotSpan = 4.0f;
    QTimer busy;
    busy.setInterval(0);
    QObject::connect(&busy, &QTimer::timeout,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
    std::vector<std::string> arguments;
    for (int pair = 0; pair < kPairs; ++pair)
        for (const int dx : {0, kApart}) {
            const QPoint at = canvas->mapToGlobal(QPoint(200 + dx, 80 + 30 * pair));
            for (const std::string& word :
                 {std::string("mousemove"), std::to_string(at.x()), std::to_string(at.y()),
                  std::string("mousedown"), std::string("1"), std::string("mouseup"),
                  std::string("1")})
                arguments.push_back(word);
        }
    busy.start();
    // The clicks wait in the window system's queue while the GUI thread waits for them all.
    VLTest::ChildProcess clicks("/usr/bin/xdotool", arguments);
    ASSERT_EQ(clicks.finish(), 0) << clicks.output();
    QTest::qWait(500);
    busy.stop();

    std::vector<std::string> strokes;
    VLTest::wait_until(
        [&] {
            strokes = VLTest::finishedStrokes();
            return strokes.size() >= 2 * kPairs;
        },
        20000);
    EXPECT_EQ(strokes.size(), 2u * kPairs);
    for (const std::string& stroke : strokes) {
        float left = 1e9f, right = -1e9f;
        for (const std::string& point : VLTest::strokePoints(stroke)) {
            const float x = VLCore::toFloat(point.substr(0, point.find(',')));
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_LE(right - left, kDotSpan) << "a line, not a dot: " << stroke;
    }
}
