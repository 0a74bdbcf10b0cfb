#include "app/app_fixture.h"
#include "app/program_run.h"

#include "support/source_path.h"
#include "support/stand_in.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRect>

#include <memory>

using VLTest::ProgramRun;

namespace {

// Where each program's board window is put on the shared screen, side by side.
constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 500;
constexpr int kSecondWindowLeft = 640;
// Height over width of the demo board.
constexpr double kBoardRatio = 0.625;

QString run_tool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// One program with its own front-end stand-in, which logs in and enters the shared board.
std::unique_ptr<ProgramRun> start_program(const VLTest::StandIn& service, const QString& account) {
    auto run = std::make_unique<ProgramRun>();
    const QString server = QString("127.0.0.1:%1").arg(service.port());
    run->write_config("velorin.json",
                      QString(R"({"server": {"file": "http://%1", "sdk": "ws://%1", "sdkapi": )"
                              R"("http://%1", "biz": "http://%1"}})")
                          .arg(server));
    run->write_config("logService.json", R"({"default":{"DebugLevel":2,"OutPut":[]}})");
    for (const char* chain : {"localInputChain.json", "remoteInputChain.json"})
        run->write_config(chain, QString::fromStdString(VLTest::readFile(
                                     VLTest::sourcePath(std::string("config/") + chain))));
    const QString script = QString(R"({"login": {"accountId": "%1"}}
{"expect": "on_login_succeeded", "within": 40000}
{"enter": {"topicId": "shared-ink", "accountId": "%1"}}
{"expect": "on_enter_mediaboard_succeeded", "within": 40000}
{"sleep": 600000}
)")
                               .arg(account);
    VLTest::writeFile((run->work_dir() + "script.jsonl").toStdString(), script.toStdString());
    run->use_front_end(VLTest::builtProgram("web/web"));
    run->set_env("VELORIN_WEB_SCRIPT", (run->work_dir() + "script.jsonl").toStdString());
    run->set_env("VELORIN_WEB_SERVICE", "http://" + server.toStdString());
    run->start();
    return run;
}

// The program's board window, once it shows, moved and sized to its place on the screen.
QString place_board_window(const ProgramRun& run, int left) {
    QString window;
    VLTest::wait_until(
        [&] {
            // The hidden main window and the front-end's are not this program's visible ones.
            window = run_tool("xdotool", {"search", "--onlyvisible", "--pid",
                                          QString::number(run.pid()), "--name", "\\["})
                         .section('\n', 0, 0);
            return !window.isEmpty();
        },
        60000);
    if (window.isEmpty()) return window;
    run_tool("xdotool", {"windowmove", "--sync", window, QString::number(left), "0"});
    run_tool("xdotool", {"windowsize", "--sync", window, QString::number(kWindowWidth),
                         QString::number(kWindowHeight)});
    return window;
}

// The canvas in screen coordinates, centred in a window at (left, 0).
QRect canvas_on_screen(int left) {
    const int height = static_cast<int>(kWindowWidth * kBoardRatio);
    return QRect(left, kWindowHeight / 2 - height / 2, kWindowWidth, height);
}

// Screenshots stay in the build tree, beside the test binary.
QString screenshot(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

QImage capture_screen(const QString& folder) {
    const QString file = folder + "screen.png";
    run_tool("import", {"-window", "root", file});
    return QImage(file);
}

// A horizontal stroke through the canvas's middle, from a fifth to four fifths of its width,
// pressed with XTest events.
void draw_stroke(const QRect& canvas, int rowFraction) {
    const int y = canvas.top() + canvas.height() * rowFraction / 10;
    QStringList arguments{
        "mousemove",        "--sync",    QString::number(canvas.left() + canvas.width() / 5),
        QString::number(y), "mousedown", "1"};
    for (int step = 1; step <= 24; ++step)
        arguments << "sleep"
                  << "0.02"
                  << "mousemove"
                  << "--sync"
                  << QString::number(canvas.left() + canvas.width() / 5 +
                                     step * canvas.width() * 3 / 5 / 24)
                  << QString::number(y);
    arguments << "mouseup"
              << "1";
    run_tool("xdotool", arguments);
}

// Ink along the stroke's row in that canvas, and the page's own colour well beside it.
bool shows_stroke(const QImage& screen, const QRect& canvas, int rowFraction) {
    const int y = canvas.top() + canvas.height() * rowFraction / 10;
    const QRgb background = screen.pixel(canvas.left() + canvas.width() / 2, y - 40);
    if (screen.pixel(canvas.left() + canvas.width() / 2, y + 40) != background) return false;
    for (int i = 1; i < 10; ++i) {
        const int x = canvas.left() + canvas.width() / 5 + i * canvas.width() * 3 / 5 / 10;
        bool inked = false;
        for (int dy = -3; dy <= 3 && !inked; ++dy) inked = screen.pixel(x, y + dy) != background;
        if (!inked) return false;
    }
    return true;
}

TEST(TwoPrograms, InkDrawnInOneProgramAppearsInTheOther) {
    ASSERT_FALSE(run_tool("sh", {"-c", "command -v xdotool import"}).isEmpty())
        << "xdotool and ImageMagick's import come with scripts/setup";
    VLTest::StandIn service;
    const auto first = start_program(service, "painter-a");
    const auto second = start_program(service, "painter-b");
    ASSERT_FALSE(place_board_window(*first, 0).isEmpty()) << first->out() << first->err();
    ASSERT_FALSE(place_board_window(*second, kSecondWindowLeft).isEmpty())
        << second->out() << second->err();
    const QRect firstCanvas = canvas_on_screen(0);
    const QRect secondCanvas = canvas_on_screen(kSecondWindowLeft);
    const QString folder = first->work_dir();

    // Both boards are shown, blank, before anyone draws.
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            const QImage screen = capture_screen(folder);
            return !screen.isNull() && !shows_stroke(screen, firstCanvas, 3) &&
                   screen.pixel(firstCanvas.center()) == screen.pixel(secondCanvas.center());
        },
        20000));

    draw_stroke(firstCanvas, 3);
    QImage screen;
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(folder);
            return shows_stroke(screen, firstCanvas, 3) && shows_stroke(screen, secondCanvas, 3);
        },
        20000));
    screen.save(screenshot("two_programs_first_stroke.png"));

    draw_stroke(secondCanvas, 7);
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(folder);
            return shows_stroke(screen, secondCanvas, 7) && shows_stroke(screen, firstCanvas, 7);
        },
        20000));
    screen.save(screenshot("two_programs_second_stroke.png"));
}

}  // namespace
