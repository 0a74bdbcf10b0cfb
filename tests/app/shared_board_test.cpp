// Whole programs sharing one board at a meeting-service stand-in that keeps its boards as the
// board server does: what one participant inserts, draws or turns reaches the others, and
// whoever enters again, enters late or comes back after the service was down finds it there.
#include "app/app_fixture.h"
#include "app/meeting_window_art.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/source_path.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <signal.h>

using namespace VLTest;
using json = nlohmann::json;

namespace {

// Colours that nothing else on a board shows: the inserted picture's, and the PDF's pages'.
const QRgb kPictureColour = qRgb(255, 0, 255);
const QRgb kPageColours[] = {qRgb(0, 170, 0), qRgb(0, 80, 255), qRgb(255, 150, 0)};
// Of the picture and the PDF's first page as a canvas shows them, at least this many pixels.
constexpr int kShownPixels = 4000;
// Rows of the canvas (tenths of its height) below the inserted files, where the strokes go.
constexpr int kStrokeRows[] = {6, 7, 8};
// The pure red of the banner that says the connection is down.
const QRgb kBannerRed = qRgb(255, 0, 0);

// A 400 x 300 picture in the colour, noisy in one corner, as a PNG of about 28 KB.
QString write_picture(const QString& path) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixel(x, y, QRandomGenerator::global()->generate());
    picture.save(path, "PNG");
    return path;
}

// A PDF of three pages, each in one colour all over. Its pages are wide strips: inserted where
// the picture was, at the same width, it covers only the picture's top.
QString write_document(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(297, 70), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (size_t page = 0; page < std::size(kPageColours); ++page) {
        if (page > 0) writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), QColor(kPageColours[page]));
    }
    return path;
}

// The tool bar's button with that picture in the board window at `left`, clicked.
bool press(const QString& display, const QString& folder, int left, const char* icon) {
    const QPoint at = wait_for_picture(display, folder, QString(":/assets/") + icon,
                                       QRect(left, 0, kSecondWindowLeft - 10, 700));
    if (at.isNull()) {
        capture_screen(display, folder).save(screenshot("shared_board_no_button.png"));
        ADD_FAILURE() << "no button " << icon;
        return false;
    }
    click(display, at);
    return true;
}

QString file_dialog(const QString& display) {
    // Its title is matched here, not by xdotool's search, which reads it through a conversion
    // that mangles Chinese text.
    for (const QString& window :
         run_tool(display, "xdotool", {"search", "--onlyvisible", "--name", ""})
             .split('\n', Qt::SkipEmptyParts))
        if (run_tool(display, "xdotool", {"getwindowname", window}) == QStringLiteral("打开文件"))
            return window;
    return QString();
}

// Picks the file in the file dialog that the button of the board window at `left` opens.
bool insert_file(const QString& display, const QString& folder, int left, const char* icon,
                 const QString& file) {
    if (!press(display, folder, left, icon)) return false;
    QString dialog;
    if (!wait_until([&] { return !(dialog = file_dialog(display)).isEmpty(); }, 60000)) {
        capture_screen(display, folder).save(screenshot("shared_board_no_dialog.png"));
        ADD_FAILURE() << "no file dialog from " << icon;
        return false;
    }
    // The dialog opens with its file name field ready. The name's completion, when it pops up
    // in time, takes a Return; the dialog's turn to the typed folder, when it comes late, empties
    // the field: the name is typed again until the dialog goes.
    for (int tries = 0; tries < 3; ++tries) {
        run_tool(display, "xdotool", {"windowfocus", "--sync", dialog});
        run_tool(display, "xdotool", {"key", "ctrl+a"});
        run_tool(display, "xdotool", {"type", "--delay", "20", file});
        for (int returns = 0; returns < 2; ++returns) {
            run_tool(display, "xdotool", {"key", "Return"});
            if (wait_until([&] { return file_dialog(display).isEmpty(); }, 5000)) return true;
        }
    }
    capture_screen(display, folder).save(screenshot("shared_board_dialog.png"));
    ADD_FAILURE() << "the file dialog stayed open";
    return false;
}

// What a canvas shows of the shared board.
struct Shown {
    bool picture = false;
    bool document = false;
    bool strokes = false;
};

Shown shown_in(const QImage& screen, const QRect& canvas) {
    Shown shown;
    shown.picture = patch_of(screen, canvas, kPictureColour).count > kShownPixels;
    shown.document = patch_of(screen, canvas, kPageColours[0]).count > kShownPixels;
    shown.strokes = true;
    for (int row : kStrokeRows)
        for (int i = 1; i <= 5; ++i)
            shown.strokes = shown.strokes && inked_at(screen, canvas, row, i);
    return shown;
}

// The program whose window is at the left inserts the picture and the document with its tool
// bar's buttons, then draws a stroke along each of the rows.
bool fill_board(const QString& display, const QString& folder, const QString& picture,
                const QString& document) {
    if (!insert_file(display, folder, 0, "tool_picblack.png", picture) ||
        !insert_file(display, folder, 0, "tool_file_gray.png", document))
        return false;
    for (int row : kStrokeRows) draw_stroke(display, kCanvasInWindow, row);
    return true;
}

// Whether the canvas shows everything within the time; how long it took in `took`.
bool shows_everything(const QString& display, const QString& folder, const QRect& canvas,
                      const char* name, qint64* took = nullptr) {
    QElapsedTimer clock;
    clock.start();
    QImage screen;
    const bool all = wait_until(
        [&] {
            screen = capture_screen(display, folder);
            const Shown shown = shown_in(screen, canvas);
            return shown.picture && shown.document && shown.strokes;
        },
        60000);
    if (took) *took = clock.elapsed();
    screen.save(screenshot(name));
    return all;
}

// Whether the canvas shows a blank page: none of the inserted files, no ink.
bool shows_blank_page(const QImage& screen, const QRect& canvas) {
    const Shown shown = shown_in(screen, canvas);
    return !shown.picture && !shown.document && !inked_at(screen, canvas, kStrokeRows[0], 1);
}

// A stand-in that keeps the boards, on that port (0: any).
StandInSetup keeping_boards(int port = 0) {
    StandInSetup setup;
    setup.rememberBoards = true;
    setup.port = port;
    return setup;
}

int banner_pixels(const QImage& screen, int left) {
    return patch_of(screen, QRect(left, 560, 990, 100), kBannerRed).count;
}

// Programs at one stand-in that keeps the boards, with their board windows side by side on a
// screen of their own; the first to enter the topic hosts it.
class TwoProgramsOnOneBoard : public ::testing::Test {
protected:
    void SetUp() override {
        init_meeting_window_art();
        ASSERT_FALSE(screen_name.isEmpty()) << "no Xvfb";
        ASSERT_FALSE(run_tool(screen_name, "sh", {"-c", "command -v xdotool import"}).isEmpty())
            << "xdotool and ImageMagick's import come with scripts/setup";
        folder = QString::fromStdString(files.path());
    }

    // The program of that account, entered and its board window at `left`: its canvas there.
    QRect enter(std::unique_ptr<ProgramRun>& run, const QString& account, int left,
                const QString& afterEntering = R"({"sleep": 600000})") {
        ProgramSetup setup;
        // The page counter is logged at debug level.
        setup.settings = {{"verbosity", true}};
        setup.afterEntering = afterEntering;
        run = start_program(*service, screen_name, account, kTopic, setup);
        const QRect canvas = place_board_window(screen_name, *run, left);
        EXPECT_FALSE(canvas.isNull()) << run->out() << run->err();
        return canvas;
    }

    struct HostAndGuest {
        QRect firstCanvas, secondCanvas;
        std::string firstSession, secondSession;
    };

    // A enters as the host and B beside it, B's front-end entering again whenever B has left;
    // both show the first page.
    void enter_host_and_returning_guest(std::unique_ptr<ProgramRun>& first,
                                        std::unique_ptr<ProgramRun>& second,
                                        HostAndGuest& entered) {
        entered.firstCanvas = enter(first, "host-a", 0);
        const QString firstSession = sessions_besides(*service, {}).value(0);
        entered.firstSession = firstSession.toStdString();
        entered.secondCanvas = enter(second, "guest-b", kSecondWindowLeft,
                                     QString(R"(
{"expect": "on_leave_mediaboard", "within": 600000}
{"enter": {"topicId": "%1", "accountId": "guest-b"}}
{"expect": "on_enter_mediaboard_succeeded", "within": 40000}
{"sleep": 600000})")
                                         .arg(kTopic));
        ASSERT_FALSE(HasFatalFailure());
        entered.secondSession = sessions_besides(*service, {firstSession}).value(0).toStdString();
        ASSERT_TRUE(shows_first_page(first->home()));
        ASSERT_TRUE(shows_first_page(second->home()));
    }

    // The stand-in's file requests on that path, by resource, with the sessions that made them.
    std::map<std::string, std::multiset<std::string>> file_requests(const std::string& path) {
        std::map<std::string, std::multiset<std::string>> found;
        for (const json& request : service->fileRequests()) {
            if (request.value("path", "") != path) continue;
            const QUrlQuery query(QString::fromStdString(request.value("query", "")));
            found[query.queryItemValue("resourceId").toStdString()].insert(
                query.queryItemValue("sessionId").toStdString());
        }
        return found;
    }

    static constexpr const char* kTopic = "shared-board";
    PrivateDisplay display{3};
    const QString screen_name = display.name();
    std::unique_ptr<StandIn> service = std::make_unique<StandIn>(keeping_boards());
    TempDir files;
    QString folder;
};

// A inserts a picture and a three-page PDF with its tool bar's buttons and draws; B sees them.
// A adds a page and turns to it, B follows, and back. B leaves and enters again, and a third
// program enters late: both find everything. Each file went up once and down once to each of
// the others.
TEST_F(TwoProgramsOnOneBoard, InsertedFilesInkAndPagesReachEveryoneWhoEnters) {
    std::unique_ptr<ProgramRun> first, second, third;
    HostAndGuest twoEntered;
    enter_host_and_returning_guest(first, second, twoEntered);
    ASSERT_FALSE(HasFatalFailure());
    const QRect firstCanvas = twoEntered.firstCanvas, secondCanvas = twoEntered.secondCanvas;
    const std::string firstSession = twoEntered.firstSession,
                      secondSession = twoEntered.secondSession;

    ASSERT_TRUE(fill_board(screen_name, folder, write_picture(folder + "picture.png"),
                           write_document(folder + "three pages.pdf")));
    qint64 took = 0;
    EXPECT_TRUE(shows_everything(screen_name, folder, secondCanvas, "shared_board_b.png", &took))
        << service->fileRequests().dump();
    std::cout << "[ figures  ] everything on B " << took << " ms after A's last stroke"
              << std::endl;
    QImage screen;

    // A new page: both turn to it, blank, and the counters say 2 of 2.
    ASSERT_TRUE(press(screen_name, folder, 0, "tool_new_black.png"));
    EXPECT_TRUE(wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return shows_blank_page(screen, firstCanvas) && shows_blank_page(screen, secondCanvas);
        },
        30000));
    EXPECT_TRUE(wait_until([&] { return logged(*second, "cur_page = 2  total_page  = 2"); }));
    ASSERT_TRUE(press(screen_name, folder, 0, "prev_black.png"));
    EXPECT_TRUE(shows_everything(screen_name, folder, secondCanvas, "shared_board_b_back.png"));
    EXPECT_TRUE(wait_until([&] { return logged(*second, "cur_page = 1  total_page  = 2"); }));

    // B leaves and enters again.
    const QString left = board_window(screen_name, *second);
    close_window(screen_name, left);
    ASSERT_TRUE(wait_until(
        [&] {
            const QString window = board_window(screen_name, *second);
            return !window.isEmpty() && window != left;
        },
        60000));
    ASSERT_FALSE(place_board_window(screen_name, *second, kSecondWindowLeft).isNull());
    EXPECT_TRUE(shows_everything(screen_name, folder, secondCanvas, "shared_board_b_again.png"));

    // C enters late.
    const QRect thirdCanvas = enter(third, "late-c", 2 * kSecondWindowLeft);
    ASSERT_FALSE(HasFatalFailure());
    qint64 tookC = 0;
    EXPECT_TRUE(shows_everything(screen_name, folder, thirdCanvas, "shared_board_c.png", &tookC));
    std::cout << "[ figures  ] everything on the late program " << tookC << " ms after it entered"
              << std::endl;

    // A's and B's connections dropped: each logs in again and gets the board once more.
    for (const std::string& session : {firstSession, secondSession}) service->drop(session);
    for (const ProgramRun* run : {first.get(), second.get()})
        EXPECT_TRUE(wait_until(
            [&] { return logged(*run, "enter topic succeeded after reconnected"); }, 30000));
    // Each has had the board again: what shows now is what the replay brought.
    EXPECT_TRUE(wait_until([&] { return service->boardDelivered(); }, 20000));
    EXPECT_TRUE(
        shows_everything(screen_name, folder, firstCanvas, "shared_board_a_reconnected.png"));
    EXPECT_TRUE(
        shows_everything(screen_name, folder, secondCanvas, "shared_board_b_reconnected.png"));

    // One upload of each file; each downloaded by B and by C, once.
    const auto uploads = service->fileRequests();
    int uploaded = 0;
    for (const json& request : uploads)
        uploaded += request.value("path", "") == "/FileServer/file/upload";
    EXPECT_EQ(uploaded, 2) << uploads.dump();
    const auto downloads = file_requests("/FileServer/resource/download");
    EXPECT_EQ(downloads.size(), 2u) << uploads.dump();
    for (const auto& [resource, by] : downloads) {
        EXPECT_EQ(by.size(), 2u) << resource << ": by B and by C\n" << uploads.dump();
        EXPECT_EQ(by.count(firstSession), 0u) << resource << ": not by A";
        EXPECT_EQ(std::set<std::string>(by.begin(), by.end()).size(), 2u) << resource;
    }
}

// The service goes down and comes back on its port 5 s later: each program logs in again within
// the retry schedule, its banner goes, and what A drew meanwhile reaches B.
TEST_F(TwoProgramsOnOneBoard, BothComeBackWhenTheServiceDoes) {
    std::unique_ptr<ProgramRun> first, second;
    const QRect firstCanvas = enter(first, "host-a", 0);
    const QRect secondCanvas = enter(second, "guest-b", kSecondWindowLeft);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shows_first_page(first->home()));
    ASSERT_TRUE(shows_first_page(second->home()));
    QImage screen = capture_screen(screen_name, folder);
    ASSERT_EQ(banner_pixels(screen, 0), 0);

    const int port = service->port();
    QElapsedTimer down;
    service.reset();
    down.start();
    ASSERT_TRUE(wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return banner_pixels(screen, 0) > 1000 &&
                   banner_pixels(screen, kSecondWindowLeft) > 1000;
        },
        20000));
    screen.save(screenshot("shared_board_down.png"));
    draw_stroke(screen_name, firstCanvas, kStrokeRows[0]);

    std::this_thread::sleep_for(std::chrono::milliseconds(5000 - down.elapsed()));
    service = std::make_unique<StandIn>(keeping_boards(port));
    QElapsedTimer up;
    up.start();
    // Retries 1, 2, 4 and 8 s apart: the one after the service is back comes within 8 s.
    constexpr int kNextRetryMs = 8000;
    const auto back = [&](const ProgramRun& run) {
        return logged(run, "enter topic succeeded after reconnected");
    };
    EXPECT_TRUE(wait_until([&] { return back(*first) && back(*second); }, kNextRetryMs + 10000));
    const qint64 reconnected = up.elapsed();
    EXPECT_TRUE(wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return banner_pixels(screen, 0) == 0 && banner_pixels(screen, kSecondWindowLeft) == 0 &&
                   inked_at(screen, secondCanvas, kStrokeRows[0], 1) &&
                   inked_at(screen, secondCanvas, kStrokeRows[0], 5);
        },
        20000));
    screen.save(screenshot("shared_board_back.png"));
    std::cout << "[ figures  ] both back in the topic " << reconnected
              << " ms after the service came back (" << down.elapsed() << " ms after it went)"
              << std::endl;
    EXPECT_LT(reconnected, kNextRetryMs + 10000);
}

// A page of many short strokes in a grid over the canvas's lower left, clear of the chat panel
// and of the inserted files: kGridColumns x kGridRows strokes, each pressed with XTest events
// and drawn at a pen's pace, so that replaying them one by one would take their drawing time.
constexpr int kGridColumns = 20;
constexpr int kGridRows = 10;
constexpr int kGridStrokeMoves = 3;
constexpr int kGridStrokeStep = 6;
// The goal is 1 s from the turn or the entry; the captures and a loaded machine take the rest.
constexpr qint64 kWholeWithinMs = 4000;
// A page shown whole is watched this long more: one shown anew would break up meanwhile.
constexpr qint64 kSettleMs = 2000;

QSize grid_cell(const QRect& canvas) {
    return QSize(canvas.width() * 54 / 100 / kGridColumns, canvas.height() / 2 / kGridRows);
}

QPoint grid_stroke_start(const QRect& canvas, int column, int row) {
    const QSize cell = grid_cell(canvas);
    return QPoint(canvas.left() + canvas.width() * 8 / 100 + column * cell.width(),
                  canvas.top() + canvas.height() * 40 / 100 + row * cell.height());
}

void draw_grid(const QString& display, const QRect& canvas) {
    for (int row = 0; row < kGridRows; ++row) {
        QStringList arguments;
        for (int column = 0; column < kGridColumns; ++column) {
            const QPoint start = grid_stroke_start(canvas, column, row);
            arguments << "mousemove"
                      << "--sync" << QString::number(start.x()) << QString::number(start.y())
                      << "mousedown"
                      << "1";
            for (int step = 1; step <= kGridStrokeMoves; ++step)
                arguments << "sleep"
                          << "0.03"
                          << "mousemove"
                          << "--sync" << QString::number(start.x() + step * kGridStrokeStep)
                          << QString::number(start.y());
            arguments << "mouseup"
                      << "1"
                      << "sleep"
                      << "0.05";
        }
        run_tool(display, "xdotool", arguments);
    }
}

// Which of the grid's strokes the canvas shows, each inked at its middle against the page
// between the rows: darker than it by more than kInk (a page shows faint traces where ink was).
constexpr int kInk = 48;
using GridMarks = std::vector<bool>;

GridMarks grid_marks(const QImage& screen, const QRect& canvas) {
    const QSize cell = grid_cell(canvas);
    GridMarks marks;
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column) {
            const QPoint middle = grid_stroke_start(canvas, column, row) +
                                  QPoint(kGridStrokeMoves * kGridStrokeStep / 2, 0);
            const QRgb page = screen.pixel(middle.x(), middle.y() + cell.height() / 2);
            bool inked = false;
            for (int dy = -2; dy <= 2; ++dy)
                inked = inked || qGray(page) - qGray(screen.pixel(middle + QPoint(0, dy))) > kInk;
            marks.push_back(inked);
        }
    return marks;
}

int strokes_in(const GridMarks& marks) {
    return static_cast<int>(std::count(marks.begin(), marks.end(), true));
}

// Whether the canvas shows every stroke of the page.
bool shows_page(const QImage& screen, const QRect& canvas, const GridMarks& page) {
    const GridMarks shown = grid_marks(screen, canvas);
    for (size_t i = 0; i < page.size(); ++i)
        if (page[i] && !shown[i]) return false;
    return true;
}

// How long after `since` one of the canvases last lacked a stroke of `page`, read from captures
// until they have shown it whole for kSettleMs; -1 when that does not happen within a minute.
qint64 whole_after(const QString& display, const QString& folder,
                   const std::vector<QRect>& canvases, const GridMarks& page,
                   const QElapsedTimer& since, const char* name) {
    const auto whole = [&](const QImage& screen) {
        if (screen.isNull()) return false;
        for (const QRect& canvas : canvases)
            if (!shows_page(screen, canvas, page)) return false;
        return true;
    };
    qint64 lastIncomplete = 0;
    qint64 wholeSince = -1;
    QImage screen;
    while (since.elapsed() < 60000) {
        const qint64 taken = since.elapsed();
        screen = capture_screen(display, folder);
        if (!whole(screen)) {
            lastIncomplete = taken;
            wholeSince = -1;
        } else if (wholeSince < 0) {
            wholeSince = taken;
        } else if (taken - wholeSince >= kSettleMs) {
            screen.save(screenshot(name));
            return lastIncomplete;
        }
    }
    screen.save(screenshot(name));
    return -1;
}

// A draws 200 strokes, adds a page and turns back: the other program shows the first page whole
// at once. So do B entering again, a program entering late and both programs coming back after
// their connections dropped, however long the strokes took to draw.
TEST_F(TwoProgramsOnOneBoard, APageOfManyStrokesShowsWholeAtOnceOnATurnAnEntryOrAReconnect) {
    std::unique_ptr<ProgramRun> first, second, third;
    HostAndGuest twoEntered;
    enter_host_and_returning_guest(first, second, twoEntered);
    ASSERT_FALSE(HasFatalFailure());
    const QRect firstCanvas = twoEntered.firstCanvas, secondCanvas = twoEntered.secondCanvas;
    const std::string firstSession = twoEntered.firstSession,
                      secondSession = twoEntered.secondSession;

    QElapsedTimer drawing;
    drawing.start();
    draw_grid(screen_name, firstCanvas);
    const qint64 drawn = drawing.elapsed();
    // The page is what A's board shows once B shows it too: a press that XTest lost under load
    // (up to a fifth of them on a busy machine) draws nothing anywhere.
    QImage screen;
    GridMarks page;
    const bool drawnOnBoth = wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            page = grid_marks(screen, firstCanvas);
            return strokes_in(page) >= kGridColumns * kGridRows / 2 &&
                   shows_page(screen, secondCanvas, page);
        },
        120000);
    screen.save(screenshot("many_strokes.png"));
    ASSERT_TRUE(drawnOnBoth) << strokes_in(page) << " on A, "
                             << strokes_in(grid_marks(screen, secondCanvas)) << " on B";

    ASSERT_TRUE(press(screen_name, folder, 0, "tool_new_black.png"));
    EXPECT_TRUE(wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return strokes_in(grid_marks(screen, firstCanvas)) == 0 &&
                   strokes_in(grid_marks(screen, secondCanvas)) == 0;
        },
        30000));
    screen.save(screenshot("many_strokes_new_page.png"));
    EXPECT_TRUE(wait_until([&] { return logged(*second, "cur_page = 2  total_page  = 2"); }));
    ASSERT_TRUE(press(screen_name, folder, 0, "prev_black.png"));
    QElapsedTimer turned;
    turned.start();
    const qint64 turn =
        whole_after(screen_name, folder, {secondCanvas}, page, turned, "many_strokes_b.png");
    EXPECT_TRUE(turn >= 0 && turn < kWholeWithinMs) << turn;

    // B leaves and enters again.
    const QString left = board_window(screen_name, *second);
    close_window(screen_name, left);
    ASSERT_TRUE(wait_until(
        [&] {
            const QString window = board_window(screen_name, *second);
            return !window.isEmpty() && window != left;
        },
        60000));
    QElapsedTimer entered;
    entered.start();
    ASSERT_FALSE(place_board_window(screen_name, *second, kSecondWindowLeft).isNull());
    const qint64 entry =
        whole_after(screen_name, folder, {secondCanvas}, page, entered, "many_strokes_b_again.png");
    EXPECT_TRUE(entry >= 0 && entry < kWholeWithinMs) << entry;

    // C enters late.
    const QRect thirdCanvas = enter(third, "late-c", 2 * kSecondWindowLeft);
    ASSERT_FALSE(HasFatalFailure());
    QElapsedTimer late;
    late.start();
    const qint64 lateEntry =
        whole_after(screen_name, folder, {thirdCanvas}, page, late, "many_strokes_c.png");
    EXPECT_TRUE(lateEntry >= 0 && lateEntry < kWholeWithinMs) << lateEntry;

    // A's and B's connections dropped: each logs in again and is handed the page once more.
    for (const std::string& session : {firstSession, secondSession}) service->drop(session);
    for (const ProgramRun* run : {first.get(), second.get()})
        EXPECT_TRUE(wait_until(
            [&] { return logged(*run, "enter topic succeeded after reconnected"); }, 30000));
    QElapsedTimer back;
    back.start();
    EXPECT_TRUE(wait_until([&] { return service->boardDelivered(); }, 20000));
    const qint64 reconnect = whole_after(screen_name, folder, {firstCanvas, secondCanvas}, page,
                                         back, "many_strokes_back.png");
    EXPECT_TRUE(reconnect >= 0 && reconnect < kWholeWithinMs) << reconnect;

    std::cout << "[ figures  ] " << strokes_in(page) << " strokes drawn in " << drawn
              << " ms; the page whole " << turn << " ms after the turn, " << entry
              << " ms after B entered again, " << lateEntry << " ms after C entered, " << reconnect
              << " ms after A and B came back" << std::endl;
}

// `bash scripts/run [arguments]` on the tests' own build tree, in a process group of its own
// that ends with it: the script, its stand-in and its program.
class RunCommand {
public:
    RunCommand(const QString& display, const QString& home, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This process's own program settings (its host-link port among them) are not the run's.
        for (const QString& name : environment.keys())
            if (name.startsWith("VELORIN_")) environment.remove(name);
        environment.insert("DISPLAY", display);
        environment.insert("HOME", home);
        environment.insert("VELORIN_BUILD_DIR", QString::fromStdString(builtProgram("")));
        m_run.setProcessEnvironment(environment);
        m_run.setProcessChannelMode(QProcess::MergedChannels);
        m_run.start(
            "setsid",
            QStringList{"bash", QString::fromStdString(sourcePath("scripts/run"))} + arguments);
        m_run.waitForStarted();
    }
    ~RunCommand() {
        ::kill(-static_cast<pid_t>(m_run.processId()), SIGKILL);
        m_run.waitForFinished(5000);
    }
    // Everything it printed so far.
    std::string output() {
        m_output += m_run.readAll().toStdString();
        return m_output;
    }

private:
    QProcess m_run;
    std::string m_output;
};

// The board windows on the display, whoever shows them.
QStringList board_windows(const QString& display) {
    return run_tool(display, "xdotool", {"search", "--onlyvisible", "--name", "\\["})
        .split('\n', Qt::SkipEmptyParts);
}

// The README's run command, then a second participant added with the documented one: the second
// board shows the first one's ink, picture and PDF.
TEST(RunScript, ASecondParticipantJoinsTheBoardAndSeesEverythingOnIt) {
    init_meeting_window_art();
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    TempDir home;
    const QString folder = QString::fromStdString(home.path());
    RunCommand first(display.name(), folder, {});
    ASSERT_TRUE(wait_until([&] { return board_windows(display.name()).size() == 1; }, 90000))
        << first.output();
    const QString firstWindow = board_windows(display.name()).value(0);
    run_tool(display.name(), "xdotool", {"windowmove", "--sync", firstWindow, "0", "0"});
    ASSERT_TRUE(shows_first_page(folder));

    RunCommand second(display.name(), folder, {"--join"});
    QString secondWindow;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const QString& window : board_windows(display.name()))
                if (window != firstWindow) secondWindow = window;
            return !secondWindow.isEmpty();
        },
        90000))
        << second.output();
    run_tool(display.name(), "xdotool",
             {"windowmove", "--sync", secondWindow, QString::number(kSecondWindowLeft), "0"});
    // Above the second front-end's window, which opened over it.
    run_tool(display.name(), "xdotool", {"windowraise", firstWindow});

    ASSERT_TRUE(fill_board(display.name(), folder, write_picture(folder + "picture.png"),
                           write_document(folder + "document.pdf")));
    EXPECT_TRUE(shows_everything(display.name(), folder,
                                 kCanvasInWindow.translated(kSecondWindowLeft, 0),
                                 "run_script_joined.png"))
        << first.output() << second.output();

    // The demo board offers live video, and the conference has what it needs to start.
    EXPECT_FALSE(wait_for_picture(display.name(), folder, ":/assets/video_off.png",
                                  QRect(0, 40, kCanvasInWindow.left(), 200))
                     .isNull());
    EXPECT_EQ(first.output().find("no valid media application id"), std::string::npos);
}

}  // namespace
