#include "app/app_fixture.h"
#include "app/program_run.h"

#include "support/source_path.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include <memory>

#include <signal.h>

using VLTest::ProgramRun;

namespace {

// The board windows side by side on a screen of their own, at their size of 990 x 660, with
// the canvas of a 2048 x 1280 board at (60, 62, 930, 581) in each, right of the meeting window's
// left column and below its tool bar.
constexpr int kSecondWindowLeft = 1000;
const QRect kCanvasInWindow(60, 62, 930, 581);

// An X server of the test's own: the XTest pointer then disturbs no other test's windows.
class PrivateDisplay {
public:
    PrivateDisplay() {
        // Xvfb picks a free display number and writes it to the descriptor.
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "2000x700x24", "-nolisten", "tcp"});
        if (m_server.waitForReadyRead(20000))
            m_name = ":" + QString::fromLatin1(m_server.readLine()).trimmed();
    }
    ~PrivateDisplay() {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

QString run_tool(const QString& display, const QString& program, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// One program with its own front-end stand-in, which logs in and enters the shared board.
std::unique_ptr<ProgramRun> start_program(const VLTest::StandIn& service, const QString& display,
                                          const QString& account) {
    auto run = std::make_unique<ProgramRun>();
    run->set_env("DISPLAY", display.toStdString());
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

// The program's board window, once it shows, moved to its place on the screen: its canvas there.
QRect place_board_window(const QString& display, const ProgramRun& run, int left) {
    QString window;
    VLTest::wait_until(
        [&] {
            // Titled with the meeting's time once the board is entered.
            window = run_tool(display, "xdotool",
                              {"search", "--onlyvisible", "--pid", QString::number(run.pid()),
                               "--name", "\\["})
                         .section('\n', 0, 0);
            return !window.isEmpty();
        },
        60000);
    if (window.isEmpty()) return QRect();
    run_tool(display, "xdotool", {"windowmove", "--sync", window, QString::number(left), "0"});
    return kCanvasInWindow.translated(left, 0);
}

// Screenshots stay in the build tree, beside the test binary.
QString screenshot(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

QImage capture_screen(const QString& display, const QString& folder) {
    const QString file = folder + "screen.png";
    run_tool(display, "import", {"-window", "root", file});
    return QImage(file);
}

// A horizontal stroke through the canvas's middle, from a fifth to four fifths of its width,
// pressed with XTest events.
void draw_stroke(const QString& display, const QRect& canvas, int rowFraction) {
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
    run_tool(display, "xdotool", arguments);
}

// Whether the stroke's row in that canvas is inked at its i-th of nine marks along the drag.
bool inked_at(const QImage& screen, const QRect& canvas, int rowFraction, int i) {
    const int y = canvas.top() + canvas.height() * rowFraction / 10;
    const QRgb background = screen.pixel(canvas.left() + canvas.width() / 2, y - 40);
    const int x = canvas.left() + canvas.width() / 5 + i * canvas.width() * 3 / 5 / 10;
    for (int dy = -3; dy <= 3; ++dy)
        if (screen.pixel(x, y + dy) != background) return true;
    return false;
}

// The stroke drawn in `from` shows in both canvases along the same row, with the page's own
// colour well beside it: inked at the same marks, at least over the drag's first half. How far
// towards its end point the ink reaches depends on how the moves were coalesced on the way.
bool shows_stroke_in_both(const QImage& screen, const QRect& from, const QRect& to,
                          int rowFraction) {
    for (const QRect& canvas : {from, to}) {
        const int y = canvas.top() + canvas.height() * rowFraction / 10;
        const int x = canvas.left() + canvas.width() / 2;
        if (screen.pixel(x, y + 40) != screen.pixel(x, y - 40)) return false;
    }
    constexpr int kSureMarks = 5;
    for (int i = 1; i < 10; ++i) {
        const bool drawn = inked_at(screen, from, rowFraction, i);
        if (drawn != inked_at(screen, to, rowFraction, i)) return false;
        if (i <= kSureMarks && !drawn) return false;
    }
    return true;
}

TEST(TwoPrograms, InkDrawnInOneProgramAppearsInTheOther) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    const QString screen_name = display.name();
    ASSERT_FALSE(run_tool(screen_name, "sh", {"-c", "command -v xdotool import"}).isEmpty())
        << "xdotool and ImageMagick's import come with scripts/setup";
    VLTest::StandIn service;
    const auto first = start_program(service, screen_name, "painter-a");
    const auto second = start_program(service, screen_name, "painter-b");
    const QRect firstCanvas = place_board_window(screen_name, *first, 0);
    ASSERT_FALSE(firstCanvas.isNull()) << first->out() << first->err();
    const QRect secondCanvas = place_board_window(screen_name, *second, kSecondWindowLeft);
    ASSERT_FALSE(secondCanvas.isNull()) << second->out() << second->err();
    const QString folder = first->work_dir();

    // Both boards show their page, blank, before anyone draws.
    QImage screen;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return !screen.isNull() && !inked_at(screen, firstCanvas, 3, 1) &&
                   screen.pixel(firstCanvas.center()) == screen.pixel(secondCanvas.center());
        },
        20000));

    draw_stroke(screen_name, firstCanvas, 3);
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return shows_stroke_in_both(screen, firstCanvas, secondCanvas, 3);
        },
        20000));
    screen.save(screenshot("two_programs_first_stroke.png"));

    draw_stroke(screen_name, secondCanvas, 7);
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return shows_stroke_in_both(screen, secondCanvas, firstCanvas, 7);
        },
        20000));
    screen.save(screenshot("two_programs_second_stroke.png"));
}

// The run command, on the tests' own build tree and a screen of its own, ends at a board window
// that a drag draws ink on.
TEST(RunScript, EndsAtABoardThatADragDrawsOn) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    VLTest::TempDir home;
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This process's own program settings (its host-link port among them) are not the run's.
    for (const QString& name : environment.keys())
        if (name.startsWith("VELORIN_")) environment.remove(name);
    environment.insert("DISPLAY", display.name());
    environment.insert("HOME", QString::fromStdString(home.path()));
    environment.insert("VELORIN_BUILD_DIR", QString::fromStdString(VLTest::builtProgram("")));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A session of its own, so that the script, the stand-in and the program end together.
    run.start("setsid", {"bash", QString::fromStdString(VLTest::sourcePath("scripts/run"))});
    ASSERT_TRUE(run.waitForStarted());
    struct EndGroup {
        QProcess& process;
        ~EndGroup() {
            ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
            process.waitForFinished(5000);
        }
    } end{run};

    QString window;
    VLTest::wait_until(
        [&] {
            window =
                run_tool(display.name(), "xdotool", {"search", "--onlyvisible", "--name", "\\["})
                    .section('\n', 0, 0);
            return !window.isEmpty();
        },
        90000);
    ASSERT_FALSE(window.isEmpty()) << run.readAll().toStdString();
    run_tool(display.name(), "xdotool", {"windowmove", "--sync", window, "0", "0"});
    const QRect canvas = kCanvasInWindow;
    const QString folder = QString::fromStdString(home.path());
    QImage screen;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(display.name(), folder);
            return !screen.isNull() && !inked_at(screen, canvas, 5, 1);
        },
        20000));

    draw_stroke(display.name(), canvas, 5);
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(display.name(), folder);
            for (int i = 1; i <= 5; ++i)
                if (!inked_at(screen, canvas, 5, i)) return false;
            return true;
        },
        20000));
    screen.save(screenshot("run_script.png"));
}

}  // namespace
