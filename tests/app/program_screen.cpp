/*
 * Gives the tests a screen of their own and the means to use it as a person would. PrivateDisplay
 * runs an Xvfb server, start_program launches the program and its front-end on it, and the other
 * helpers find, move, press and close windows, mostly through xdotool, or capture the screen and
 * search the image. What a run did is learnt from outside, by its windows, its pixels, its output
 * and its log files. Most helpers that look for something poll until a time limit and then return
 * an empty or null result, which the caller has to check before it uses the value as a position or
 * window.
 */
#include "app/program_screen.h"

#include "app/app_fixture.h"
#include "support/source_path.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <cstdlib>

#include <xcb/xcb.h>

namespace VLTest {

using json = nlohmann::json;

namespace {

// Whether an X client can open the display.
bool answers(const QString& display) {
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // separately and the object released in both cases.
    xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
    const bool open = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return open;
}

// Asks the server to end first and kills it only after 20 s, so that it normally gets to clean up
// after itself.
void stop(QProcess& server) {
    server.terminate();
    if (!server.waitForFinished(20000)) {
        server.kill();
        server.waitForFinished(5000);
    }
}

}  // namespace

PrivateDisplay::PrivateDisplay(int windows) {
    // Numbers of this process's own, far above those xvfb-run -a and Xvfb -displayfd start from:
    // test programs side by side then rarely reach for the same one. A number whose server does
    // not start (taken) or does not answer is left for the next.
    const int first = 1000 + int(QCoreApplication::applicationPid() % 2000) * 8;
    // Process 4321 starts at 1000 + 321 * 8 = 3568 and tries up to 3599. Neighbouring pids start 8
    // numbers apart, so their ranges overlap only from the ninth attempt on. If all 32 fail, the
    // name stays empty, which callers test for.
    for (int attempt = 0; attempt < 32 && m_name.isEmpty(); ++attempt) {
        const QString name = ":" + QString::number(first + attempt);
        // -noreset: the probe below is the server's last client until the program comes, and a
        // server resetting then turns the program's connection away.
        m_server.start("Xvfb",
                       {name, "-screen", "0", QString("%1x700x24").arg(windows * kSecondWindowLeft),
                        "-nolisten", "tcp", "-noreset"});
        const auto running = [&] { return m_server.state() == QProcess::Running; };
        // The wait also ends when the server exits, so a taken number costs no full timeout. The
        // last running() matters as well: on a taken number the other server may answer the probe
        // although this one has gone.
        if (m_server.waitForStarted(20000) &&
            wait_until([&] { return !running() || answers(name); }, 20000) && running())
            m_name = name;
        else
            stop(m_server);
    }
}

PrivateDisplay::~PrivateDisplay() {
    stop(m_server);
}

// Blocks until the tool ends, for 30 s at most, and returns only its standard output. A failure is
// not reported: a caller sees it as missing text.
QString run_tool(const QString& display, const QString& program, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// One program with its own front-end stand-in, which logs in and enters the shared board; the
// first to enter hosts it.
std::unique_ptr<ProgramRun> start_program(const StandIn& service, const QString& display,
                                          const QString& account, const QString& topic,
                                          const ProgramSetup& setup) {
    auto run = std::make_unique<ProgramRun>();
    run->set_env("DISPLAY", display.toStdString());
    for (const auto& [name, value] : setup.environment) run->set_env(name, value);
    const QString server = QString("127.0.0.1:%1").arg(service.port());
    QJsonObject settings = setup.settings;
    settings.insert("server", QJsonObject{{"file", "http://" + server},
                                          {"sdk", "ws://" + server},
                                          {"sdkapi", "http://" + server},
                                          {"biz", "http://" + server}});
    run->write_config("velorin.json", QJsonDocument(settings).toJson());
    // The conference's own log, down to information, on the console where `logged` looks.
    const QString console = R"({"type":"console","headHint":"","tailHint":""})";
    // Without engineWarnings the first list stays empty, so the default log has no output named
    // here while the "agora" one still goes to the console.
    run->write_config("logService.json", QString(R"({"default":{"DebugLevel":2,"OutPut":[%1]},)"
                                                 R"("agora":{"DebugLevel":1,"OutPut":[%2]}})")
                                             .arg(setup.engineWarnings ? console : "", console));
    for (const char* chain : {"localInputChain.json", "remoteInputChain.json"})
        run->write_config(
            chain, QString::fromStdString(readFile(sourcePath(std::string("config/") + chain))));
    run->use_front_end(builtProgram("web/web"));
    run->set_env("VELORIN_WEB_SERVICE", "http://" + server.toStdString());
    // Here the front-end takes account and topic from the environment. No script is written, so
    // awaitEntry and afterEntering have no effect on this path.
    if (setup.frontEndWindow) {
        run->set_env("VELORIN_WEB_AUTO", "1");
        run->set_env("VELORIN_WEB_ACCOUNT", account.toStdString());
        run->set_env("VELORIN_WEB_TOPIC", topic.toStdString());
        run->start();
        return run;
    }
    // With awaitEntry false this line of the script is blank, and the steps in afterEntering
    // follow the request to enter without waiting for its success.
    const QString entered =
        setup.awaitEntry ? R"({"expect": "on_enter_mediaboard_succeeded", "within": 40000})" : "";
    // All four values are filled in by one arg call, so a "%1" inside afterEntering is not taken
    // for a place to fill.
    const QString script = QString(R"({"login": {"accountId": "%1"}}
{"expect": "on_login_succeeded", "within": 40000}
{"enter": {"topicId": "%2", "accountId": "%1"}}
%3
%4
)")
                               .arg(account, topic, entered, setup.afterEntering);
    writeFile((run->work_dir() + "script.jsonl").toStdString(), script.toStdString());
    run->set_env("VELORIN_WEB_SCRIPT", (run->work_dir() + "script.jsonl").toStdString());
    run->start();
    return run;
}

QString place_front_end(const QString& display, const QString& account, const QPoint& at) {
    QString window;
    wait_until(
        [&] {
            // The name is a regular expression anchored at both ends, so account "guest-1" does
            // not match the window of "guest-10". Special characters in an account would be read
            // as part of the expression.
            window = run_tool(display, "xdotool",
                              {"search", "--onlyvisible", "--name",
                               "^web front-end stand-in: " + account + "$"})
                         .section('\n', 0, 0);
            return !window.isEmpty();
        },
        kProgramShowsWithinMs);
    if (window.isEmpty()) return window;
    run_tool(display, "xdotool",
             {"windowmove", "--sync", window, QString::number(at.x()), QString::number(at.y())});
    run_tool(display, "xdotool", {"windowraise", window});
    return window;
}

bool press_front_end(const QString& display, const ProgramRun& run, const QString& window,
                     const QPoint& at, const QString& button) {
    // The front-end prints "front-end button <text> at x,y" (in its window) once shown.
    const QString prefix = "front-end button " + button + " at ";
    QPoint place;
    wait_until(
        [&] {
            // The output is read from its start at each try and the loop does not stop at a match,
            // so the button's last printed position counts.
            for (const QString& line : QString::fromStdString(run.out()).split('\n')) {
                if (!line.startsWith(prefix)) continue;
                const QStringList xy = line.mid(prefix.size()).split(',');
                if (xy.size() == 2) place = QPoint(xy[0].toInt(), xy[1].toInt());
            }
            return !place.isNull();
        },
        30000);
    if (place.isNull()) return false;
    // A board window shown since may lie over it.
    run_tool(display, "xdotool", {"windowraise", window});
    // The printed position is relative to the front-end's window, so `at` must be where that
    // window stands now: a window at 990,0 with a button at 40,25 is pressed at 1030,25.
    click(display, at + place);
    return true;
}

bool front_end_told(const ProgramRun& run, const QString& text) {
    return QString::fromStdString(run.out()).contains("front-end: " + text);
}

// The search needs both the pid and the bracket in the title to match, which keeps out other
// windows of the same program. The result is empty if none shows in time.
QString board_window(const QString& display, const ProgramRun& run) {
    QString window;
    wait_until(
        [&] {
            // Titled with the meeting's time once the board is entered.
            window = run_tool(display, "xdotool",
                              {"search", "--all", "--onlyvisible", "--pid",
                               QString::number(run.pid()), "--name", "\\["})
                         .section('\n', 0, 0);
            return !window.isEmpty();
        },
        kProgramShowsWithinMs);
    return window;
}

QRect place_board_window(const QString& display, const ProgramRun& run, int left) {
    const QString window = board_window(display, run);
    if (window.isEmpty()) return QRect();
    run_tool(display, "xdotool", {"windowmove", "--sync", window, QString::number(left), "0"});
    // The window was moved to the top edge, so the canvas only shifts sideways.
    return kCanvasInWindow.translated(left, 0);
}

// Returns each new session once, leaving out empty names and those the caller already knows.
QStringList sessions_besides(StandIn& service, const QStringList& known) {
    QStringList found;
    const json peers = service.command({{"cmd", "peers"}});
    for (const auto& session : peers["sessions"]) {
        const QString text = QString::fromStdString(session.get<std::string>());
        if (!text.isEmpty() && !known.contains(text) && !found.contains(text)) found << text;
    }
    return found;
}

QString screenshot(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

QImage capture_screen(const QString& display, const QString& folder) {
    const QString file = folder + "screen.png";
    run_tool(display, "import", {"-window", "root", file});
    return QImage(file);
}

// The stroke runs from one fifth to four fifths of the width. On a canvas at 0,0 of 500 x 600, row
// 7 is drawn at y = 420 from x = 100 to 400, in 24 steps of 12 pixels. It is one xdotool call,
// with a short sleep before each move, so that the program gets a series of moves with the button
// held.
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

// Looks at the stroke that draw_stroke makes for the same canvas and row, i tenths along it: at a
// width of 500, i = 2 is x = 160. The background is taken at mid-width, 40 pixels above the row,
// so that spot has to be inside the image and free of ink. Any other colour within 3 pixels of the
// row counts as ink.
bool inked_at(const QImage& screen, const QRect& canvas, int rowFraction, int i) {
    const int y = canvas.top() + canvas.height() * rowFraction / 10;
    const QRgb background = screen.pixel(canvas.left() + canvas.width() / 2, y - 40);
    const int x = canvas.left() + canvas.width() / 5 + i * canvas.width() * 3 / 5 / 10;
    for (int dy = -3; dy <= 3; ++dy)
        if (screen.pixel(x, y + dy) != background) return true;
    return false;
}

QPoint find_picture(const QImage& screen, const QImage& picture, const QRect& area) {
    const QImage shape = picture.convertToFormat(QImage::Format_ARGB32);
    const auto alike = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    // The first fully opaque pixel stands for the picture's colour. It ends the loop, as an opaque
    // pixel is never 0.
    QRgb ink = 0;
    for (int i = 0; i < shape.width() * shape.height() && !ink; ++i) {
        const QRgb pixel = shape.pixel(i % shape.width(), i / shape.width());
        if (qAlpha(pixel) == 255) ink = pixel;
    }
    // Opaque pixels must show the picture's colour, and fully transparent ones must not show its
    // ink, or a plain patch of that ink would match the shape. Half-transparent edge pixels are
    // skipped, since they blend with whatever lies behind.
    const auto matches_at = [&](int left, int top) {
        for (int y = 0; y < shape.height(); ++y)
            for (int x = 0; x < shape.width(); ++x) {
                const QRgb wanted = shape.pixel(x, y);
                const QRgb shown = screen.pixel(left + x, top + y);
                if (qAlpha(wanted) == 255 && !alike(wanted, shown)) return false;
                if (qAlpha(wanted) == 0 && alike(ink, shown)) return false;
            }
        return true;
    };
    // QRect's bottom and right are the last pixels inside, hence the + 1: in an area of rows 0 to
    // 59, a picture 20 high is last tried at row 40. The first match from the top left wins, and
    // its centre is returned, ready for click.
    for (int top = area.top(); top + shape.height() <= area.bottom() + 1; ++top)
        for (int left = area.left(); left + shape.width() <= area.right() + 1; ++left)
            if (matches_at(left, top))
                return QPoint(left + shape.width() / 2, top + shape.height() / 2);
    return QPoint();
}

void click(const QString& display, const QPoint& at) {
    run_tool(display, "xdotool",
             {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1",
              "sleep", "0.5"});
    // The window under the pointer is asked for only after the pause, so a dialog that the click
    // opened there gets the keyboard focus rather than the window that was pressed.
    const QString location = run_tool(display, "xdotool", {"getmouselocation", "--shell"});
    const QString window = location.section("WINDOW=", 1).section('\n', 0, 0);
    run_tool(display, "xdotool", {"windowfocus", "--sync", window});
}

QPoint wait_for_picture(const QString& display, const QString& folder, const QString& resource,
                        const QRect& area) {
    const QImage picture(resource);
    QPoint at;
    wait_until(
        [&] {
            // Each try takes a new capture, so a picture that appears late is still found.
            at = find_picture(capture_screen(display, folder), picture, area);
            return !at.isNull();
        },
        30000);
    return at;
}

QStringList visible_windows(const QString& display, const ProgramRun& run) {
    return run_tool(display, "xdotool",
                    {"search", "--all", "--onlyvisible", "--pid", QString::number(run.pid()),
                     "--name", ""})
        .split('\n', Qt::SkipEmptyParts);
}

// Sends the message a window manager sends for its close button, so the program can close the
// window in its own way instead of losing its connection. The window is a decimal id, as xdotool
// prints it.
void close_window(const QString& display, const QString& window) {
    xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
    const auto atom = [&](const std::string& name) {
        // The 0 lets the server create the atom if no client has named it yet. The reply is
        // allocated by xcb and freed here.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    if (!xcb_connection_has_error(connection)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window.toUInt();
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        // A round trip: the server has passed the message on before the connection ends.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

namespace {

// How often the log files under the home have that text.
int count_in_logs(const QString& home, const QString& text) {
    int count = 0;
    // Takes in files in any subfolder whose names begin with "log"; one that cannot be opened adds
    // nothing.
    QDirIterator logs(home, {"log*"}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile file(logs.next());
        if (file.open(QIODevice::ReadOnly)) count += QString::fromUtf8(file.readAll()).count(text);
    }
    return count;
}

}  // namespace

// Adds up the error output and the log files, so a message written to both counts twice.
int logged_count(const ProgramRun& run, const QString& text) {
    return QString::fromStdString(run.err()).count(text) + count_in_logs(run.home(), text);
}

bool logged(const ProgramRun& run, const QString& text) {
    return logged_count(run, text) > 0;
}

// The text has to match the log line to the space, including the two before "total_page".
bool shows_first_page(const QString& home) {
    return wait_until([&] { return logged(home, "cur_page = 1  total_page  = 1"); }, 60000);
}

// Reads the log files alone, so it needs only a home folder, but a message sent just to the
// console is not seen.
bool logged(const QString& home, const QString& text) {
    return count_in_logs(home, text) > 0;
}

// Each channel may differ by up to 59: a wanted red of 255 accepts 196 and above. The bounds
// enclose all matching pixels, however scattered, so a count well below the bounds' area means
// that the patch is not solid. Without a match the count is not raised and the bounds are not
// extended.
ColourPatch patch_of(const QImage& screen, const QRect& area, QRgb colour) {
    ColourPatch patch;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(colour)) < 60 &&
                std::abs(qGreen(pixel) - qGreen(colour)) < 60 &&
                std::abs(qBlue(pixel) - qBlue(colour)) < 60) {
                patch.bounds |= QRect(x, y, 1, 1);
                ++patch.count;
            }
        }
    return patch;
}

}  // namespace VLTest
