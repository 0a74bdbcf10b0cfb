#include "app/app_fixture.h"
#include "app/meeting_window_art.h"
#include "app/minutes_fixture.h"
#include "app/program_meeting.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/source_path.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"
#include "view/chatpanel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <signal.h>

using VLTest::board_window;
using VLTest::camera_choice;
using VLTest::CameraChoice;
using VLTest::capture_screen;
using VLTest::choose_camera;
using VLTest::click;
using VLTest::close_window;
using VLTest::ColourPatch;
using VLTest::draw_stroke;
using VLTest::inked_at;
using VLTest::kCanvasInWindow;
using VLTest::kSecondWindowLeft;
using VLTest::logged;
using VLTest::logged_count;
using VLTest::meeting_places;
using VLTest::MeetingPlaces;
using VLTest::outline_of;
using VLTest::patch_of;
using VLTest::place_board_window;
using VLTest::PrivateDisplay;
using VLTest::ProgramRun;
using VLTest::ProgramSetup;
using VLTest::run_tool;
using VLTest::screenshot;
using VLTest::sessions_besides;
using VLTest::start_program;
using VLTest::visible_windows;
using VLTest::wait_for_picture;
using json = nlohmann::json;
namespace view = mardusk::velorin::view;

namespace {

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

// Two programs with their board windows side by side on a screen of their own, at one
// meeting-service stand-in; the first to enter the topic hosts it.
class TwoPrograms : public ::testing::Test {
protected:
    void start(const QString& firstAccount, const QString& secondAccount,
               const QString& topic = "shared-ink") {
        ASSERT_FALSE(screen_name.isEmpty()) << "no Xvfb";
        ASSERT_FALSE(run_tool(screen_name, "sh", {"-c", "command -v xdotool import"}).isEmpty())
            << "xdotool and ImageMagick's import come with scripts/setup";
        first = start_program(service, screen_name, firstAccount, topic, firstSetup);
        firstCanvas = place_board_window(screen_name, *first, 0);
        ASSERT_FALSE(firstCanvas.isNull()) << first->out() << first->err();
        firstSession = sessions_besides(service, {}).value(0);
        second = start_program(service, screen_name, secondAccount, topic, secondSetup);
        secondCanvas = place_board_window(screen_name, *second, kSecondWindowLeft);
        ASSERT_FALSE(secondCanvas.isNull()) << second->out() << second->err();
        secondSession = sessions_besides(service, {firstSession}).value(0);
        folder = first->work_dir();
    }

    PrivateDisplay display;
    const QString screen_name = display.name();
    VLTest::StandIn service;
    ProgramSetup firstSetup;
    ProgramSetup secondSetup;
    std::unique_ptr<ProgramRun> first;
    std::unique_ptr<ProgramRun> second;
    QRect firstCanvas;
    QRect secondCanvas;
    // The engine sessions the programs logged in with.
    QString firstSession;
    QString secondSession;
    QString folder;
};

TEST_F(TwoPrograms, InkDrawnInOneProgramAppearsInTheOther) {
    start("painter-a", "painter-b");
    ASSERT_FALSE(HasFatalFailure());

    // Both boards show their page, blank, before anyone draws.
    QImage screen;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return !screen.isNull() && !inked_at(screen, firstCanvas, 6, 1) &&
                   screen.pixel(firstCanvas.center()) == screen.pixel(secondCanvas.center());
        },
        20000));

    // Below the chat panel, open at the board's top right.
    draw_stroke(screen_name, firstCanvas, 6);
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return shows_stroke_in_both(screen, firstCanvas, secondCanvas, 6);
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
    // The board takes input once its page is there.
    ASSERT_TRUE(VLTest::shows_first_page(folder));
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

// The minutes column at the right of a board window (990 x 660, at `left` on the screen), below
// the tool bar; the topics' "more" cells take its last 36 pixels.
constexpr int kWindowWidth = 990;
constexpr int kWindowHeight = 660;
constexpr int kBarHeight = 44;
constexpr int kMinutesWidth = 435;
constexpr int kMoreColumn = 36;
// How far each level of the outline is indented.
constexpr int kIndentation = 20;

QRect minutes_column(int left) {
    return QRect(left + kWindowWidth - kMinutesWidth, kBarHeight, kMinutesWidth,
                 kWindowHeight - kBarHeight);
}

// Where the subject field's underline runs (silver, or blue while it has the focus): the outline
// starts below it. -1 while the column shows no minutes.
int subject_underline(const QImage& screen, const QRect& column) {
    const int from = column.left() + 20;
    const int to = column.right() - 20;
    for (int y = column.top() + 2; y < column.top() + 200; ++y) {
        int drawn = 0;
        for (int x = from; x <= to; ++x) {
            const QColor shown(screen.pixel(x, y));
            drawn += shown == QColor(192, 192, 192) || shown == QColor(59, 153, 252);
        }
        if (drawn > (to - from) * 9 / 10) return y;
    }
    return -1;
}

// One topic as the column shows it: where its name's ink begins and ends.
struct TopicLine {
    int left;
    int right;
};

// The topics below the subject, top down. Only dark ink counts, so that the selection's colour
// and the editor's silver frame do not (an editor's text must not be selected); a line's name is
// its rightmost run of ink, left of it only the branch arrow.
std::vector<TopicLine> topic_lines(const QImage& screen, const QRect& column) {
    std::vector<TopicLine> lines;
    const int underline = subject_underline(screen, column);
    if (underline < 0) return lines;
    const int from = column.left() + 2;
    const int to = column.right() - kMoreColumn - 2;
    // Names are single words, whose letters stand closer than the arrow stands to the name.
    constexpr int kGap = 3;
    std::vector<int> inked(to + 1, 0);
    int top = -1;
    const auto close_line = [&] {
        int right = to;
        while (right >= from && !inked[right]) --right;
        int left = right;
        for (int x = right; x >= from && right - x <= 200; --x) {
            if (inked[x]) left = x;
            if (left - x > kGap) break;
        }
        lines.push_back({left, right});
        std::fill(inked.begin(), inked.end(), 0);
    };
    for (int y = underline + 3; y < column.bottom() - 2; ++y) {
        bool any = false;
        for (int x = from; x <= to; ++x) {
            if (qGray(screen.pixel(x, y)) < 100) {
                inked[x] = 1;
                any = true;
            }
        }
        if (any && top < 0) top = y;
        if (!any && top >= 0) {
            close_line();
            top = -1;
        }
    }
    return lines;
}

// The depth of every topic of a minutes tree, in the order the outline shows them.
void depths_of(const json& node, int depth, std::vector<int>& into) {
    for (const json& sub : node["subs"]) {
        into.push_back(depth);
        depths_of(sub, depth + 1, into);
    }
}

// Both columns show the tree's topics at their depths, each name as wide in one as in the other
// (the editor's cursor may stand beside it).
bool both_show(const QImage& screen, const QRect& first, const QRect& second, const json& tree) {
    std::vector<int> depths;
    depths_of(tree, 0, depths);
    const auto ours = topic_lines(screen, first);
    const auto theirs = topic_lines(screen, second);
    if (ours.size() != depths.size() || theirs.size() != depths.size()) return false;
    for (size_t i = 0; i < depths.size(); ++i) {
        const int ourIndent = ours[i].left - ours[0].left;
        const int theirIndent = theirs[i].left - theirs[0].left;
        if (std::abs(ourIndent - depths[i] * kIndentation) > 4 ||
            std::abs(theirIndent - depths[i] * kIndentation) > 4)
            return false;
        if (std::abs((ours[i].right - ours[i].left) - (theirs[i].right - theirs[i].left)) > 6)
            return false;
    }
    return true;
}

// XTest input to whichever window has the focus, a step at a time: a word in quotes is typed,
// anything else is a key.
void keys(const QString& display, const QStringList& steps) {
    for (const QString& step : steps) {
        if (step.startsWith('"'))
            run_tool(display, "xdotool", {"type", "--delay", "80", step.mid(1, step.size() - 2)});
        else
            run_tool(display, "xdotool", {"key", step});
        // The program under the sanitizers takes its time over each.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
}

// Opens the minutes of the program whose window is at `left` with its tool bar's button, which
// shows once the room is joined; true once they show.
bool open_minutes(const QString& display, int left, const QString& folder) {
    const QPoint at = wait_for_picture(display, folder, ":/assets/meeting_minutes.png",
                                       QRect(left, 0, kWindowWidth, kBarHeight));
    if (at.isNull()) return false;
    click(display, at);
    return VLTest::wait_until(
        [&] {
            return subject_underline(capture_screen(display, folder), minutes_column(left)) >= 0;
        },
        30000);
}

// Clicks into the subject field of the minutes shown in the window at `left`.
void focus_subject(const QString& display, int left, const QString& folder) {
    const QRect column = minutes_column(left);
    const int underline = subject_underline(capture_screen(display, folder), column);
    click(display, QPoint(column.center().x(), underline - 10));
}

// A types the subject and three topics and indents one with Tab; B outdents a sub-topic with
// Backspace, then deletes that topic, whose sub-topic takes its place; then both add a topic at
// once; then A types over a topic that B renames meanwhile. After each step both outlines are the
// meeting service's.
TEST_F(TwoPrograms, MinutesEditedInOneProgramFollowInTheOther) {
    init_meeting_window_art();
    start("writer-a", "writer-b");
    ASSERT_FALSE(HasFatalFailure());
    const QRect firstColumn = minutes_column(0);
    const QRect secondColumn = minutes_column(kSecondWindowLeft);

    json server;
    QImage screen;
    const auto follows = [&](const char* outline) {
        return VLTest::wait_until(
            [&] {
                server =
                    service.command({{"cmd", "minutesOf"}, {"node", "node-shared-ink"}})["root"];
                if (outline_of(server) != outline) return false;
                screen = capture_screen(screen_name, folder);
                return both_show(screen, firstColumn, secondColumn, server);
            },
            40000);
    };

    // B watches while A writes.
    ASSERT_TRUE(open_minutes(screen_name, kSecondWindowLeft, folder));
    ASSERT_TRUE(open_minutes(screen_name, 0, folder));
    focus_subject(screen_name, 0, folder);
    keys(screen_name, {"\"Weekly\"", "Return", "\"Plan\"", "Return", "\"Goals\"", "Return",
                       "\"Costs\"", "Up", "Tab", "Return", "\"Risks\"", "Down", "End"});
    ASSERT_TRUE(follows("Plan(Goals,Risks),Costs")) << outline_of(server).toStdString();
    EXPECT_EQ(server["name"], "Weekly");
    screen.save(screenshot("two_programs_minutes_written.png"));

    // B: the first topic's first sub-topic, outdented; it adopts the sub-topic after it.
    focus_subject(screen_name, kSecondWindowLeft, folder);
    keys(screen_name, {"Down", "Down", "Home", "BackSpace", "End"});
    ASSERT_TRUE(follows("Plan,Goals(Risks),Costs")) << outline_of(server).toStdString();

    // B empties that topic and removes it; its sub-topic takes its place.
    keys(screen_name, {"ctrl+a", "BackSpace", "BackSpace", "End"});
    ASSERT_TRUE(follows("Plan,Risks,Costs")) << outline_of(server).toStdString();
    screen.save(screenshot("two_programs_minutes.png"));

    // At once, each adds a topic after the last; neither hears of the other's before both are
    // sent. The service took A's first, so B's went before it, and so both outlines end.
    service.command({{"cmd", "minutesHold"}, {"hold", true}});
    for (const auto& [left, name] : {std::pair{0, "\"Alpha\""}, {kSecondWindowLeft, "\"Beta\""}}) {
        focus_subject(screen_name, left, folder);
        keys(screen_name,
             {"Down", "Down", "Down", "End", "Return", name, "Return", "Escape", "End"});
    }
    ASSERT_TRUE(VLTest::wait_until([&] {
        server = service.command({{"cmd", "minutesOf"}, {"node", "node-shared-ink"}})["root"];
        return outline_of(server) == "Plan,Risks,Costs,Beta,Alpha";
    })) << outline_of(server).toStdString();
    service.command({{"cmd", "minutesHold"}, {"hold", false}});
    const bool converged = follows("Plan,Risks,Costs,Beta,Alpha");
    screen.save(screenshot("two_programs_minutes_at_once.png"));
    ASSERT_TRUE(converged) << outline_of(server).toStdString();

    // B renames the first topic and the third while A types over the first: A's typing stays
    // through B's renames, and A's confirm is what the service keeps.
    service.command({{"cmd", "minutesHold"}, {"hold", true}});
    focus_subject(screen_name, kSecondWindowLeft, folder);
    keys(screen_name, {"Down", "ctrl+a", "\"Agenda\"", "Return", "Escape"});
    focus_subject(screen_name, kSecondWindowLeft, folder);
    keys(screen_name,
         {"Down", "Down", "Down", "ctrl+a", "\"Expenditures\"", "Return", "Escape", "End"});
    focus_subject(screen_name, 0, folder);
    keys(screen_name, {"Down", "ctrl+a", "\"Considerations\""});
    service.command({{"cmd", "minutesHold"}, {"hold", false}});
    // A has the renames once its third topic is as wide as "Expenditures", more than twice as
    // wide as "Costs".
    QString seen;
    const bool heard = VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            const auto ours = topic_lines(screen, firstColumn);
            seen = QString("A shows %1 topics").arg(ours.size());
            if (ours.size() != 5) return false;
            seen += QString(", the third %1 pixels wide").arg(ours[2].right - ours[2].left);
            return ours[2].right - ours[2].left > 2 * (ours[1].right - ours[1].left);
        },
        40000);
    screen.save(screenshot("two_programs_minutes_typing_while_renamed.png"));
    ASSERT_TRUE(heard) << seen.toStdString();
    keys(screen_name, {"Return", "Escape", "End"});
    // The service keeps A's text, and both columns show it: far wider than "Agenda".
    const bool typingKept = VLTest::wait_until(
        [&] {
            server = service.command({{"cmd", "minutesOf"}, {"node", "node-shared-ink"}})["root"];
            if (outline_of(server) != "Considerations,Risks,Expenditures,Beta,Alpha") return false;
            screen = capture_screen(screen_name, folder);
            const auto ours = topic_lines(screen, firstColumn);
            if (ours.size() != 5) return false;
            const int typed = ours[0].right - ours[0].left;
            if (typed < 2 * (ours[1].right - ours[1].left)) return false;
            const auto theirs = topic_lines(screen, secondColumn);
            return std::any_of(theirs.begin(), theirs.end(), [&](const TopicLine& line) {
                return std::abs((line.right - line.left) - typed) <= 6;
            });
        },
        40000);
    screen.save(screenshot("two_programs_minutes_typed_through_a_rename.png"));
    ASSERT_TRUE(typingKept) << outline_of(server).toStdString();
}

// Pixels of a pure red, as the dropped picture is painted.
int red_pixels(const QImage& screen, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            count += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
        }
    return count;
}

// A opens the cloud disk and drags a picture from it onto its board; B's board shows it.
TEST_F(TwoPrograms, ACloudFileDroppedOnTheBoardShowsOnTheOther) {
    init_meeting_window_art();
    start("dropper-a", "viewer-b");
    ASSERT_FALSE(HasFatalFailure());

    // The file group holds one red picture, which the file server serves.
    const QString picture = folder + "red.png";
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string md5 =
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex().toStdString();
    // Resources are known by identifiers of the board's own form.
    const std::string resourceId = "01234567-89ab-cdef-0123-456789abcdef";
    service.serveFile(resourceId, picture.toStdString());
    service.command({{"cmd", "cloudDisk"},
                     {"catalogs",
                      {{"0",
                        {{"catalogId", 0},
                         {"catalogs", json::array()},
                         {"resources",
                          {{{"name", "red.png"},
                            {"resourceId", resourceId},
                            {"fileMd5", md5},
                            {"fileSize", file.size()},
                            {"width", 64},
                            {"height", 48},
                            {"url", ""}}}}}}}}});

    const QPoint button = wait_for_picture(screen_name, folder, ":/assets/clouddisk.png",
                                           QRect(0, 0, kWindowWidth, kBarHeight));
    ASSERT_FALSE(button.isNull());
    QImage screen = capture_screen(screen_name, folder);
    ASSERT_EQ(red_pixels(screen, secondCanvas), 0);
    click(screen_name, button);
    const QPoint row =
        wait_for_picture(screen_name, folder, ":/assets/clouddisk_icon_picture.png",
                         QRect(0, kBarHeight, kWindowWidth, kWindowHeight - kBarHeight));
    ASSERT_FALSE(row.isNull());

    // Onto the board left of the panel, a little at a time so that the drag starts and follows.
    const QPoint target(200, kWindowHeight / 2);
    QStringList drag{"mousemove", "--sync", QString::number(row.x()), QString::number(row.y()),
                     "mousedown", "1"};
    for (int step = 1; step <= 20; ++step)
        drag << "sleep"
             << "0.05"
             << "mousemove" << QString::number(row.x() + (target.x() - row.x()) * step / 20)
             << QString::number(row.y() + (target.y() - row.y()) * step / 20);
    drag << "sleep"
         << "0.3"
         << "mouseup"
         << "1";
    run_tool(screen_name, "xdotool", drag);

    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return red_pixels(screen, secondCanvas) > 500;
        },
        40000))
        << service.fileRequests().dump() << first->out() << first->err();
    // The board it was dropped on shows it as well.
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return red_pixels(screen, firstCanvas) > 500;
        },
        20000));
    screen.save(screenshot("two_programs_cloud_drop.png"));
}

// Whether two pictures of a button show the same look: the chat panel's shadow, when it shows,
// tints them by a few levels.
bool same_look(const QImage& one, const QImage& other) {
    constexpr int kShadowTint = 12;
    if (one.size() != other.size()) return false;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > kShadowTint ||
                std::abs(qGreen(a) - qGreen(b)) > kShadowTint ||
                std::abs(qBlue(a) - qBlue(b)) > kShadowTint)
                return false;
        }
    return true;
}

// Types characters that the keyboard map does not have. xdotool would map each to a spare key
// only while it presses it, and a program may read the key after the map changed back: the keys
// are bound for good first.
void type_chinese(const QString& display, const QStringList& keysyms) {
    // Key codes the X server's own map leaves free.
    constexpr int kFirstSpareKey = 248;
    QStringList bindings;
    for (int i = 0; i < keysyms.size(); ++i)
        bindings << "-e" << QString("keycode %1 = %2").arg(kFirstSpareKey + i).arg(keysyms[i]);
    run_tool(display, "xmodmap", bindings);
    QTest::qWait(500);
    run_tool(display, "xdotool", QStringList{"key", "--delay", "150"} + keysyms);
}

// Moves the pointer off both windows, so that no button shows its hover look.
void rest_pointer(const QString& display) {
    run_tool(display, "xdotool", {"mousemove", "--sync", "995", "690"});
}

// The bounds of the speaking-request rows' green in that area of the screen; null when none.
QRect request_rows(const QImage& screen, const QRect& area) {
    const QRgb accent = qRgb(79, 193, 176);
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((screen.pixel(x, y) & RGB_MASK) == (accent & RGB_MASK)) found |= QRect(x, y, 1, 1);
    return found;
}

// The middle of the last word of a request row: its right-hand button ("同意").
QPoint last_word(const QImage& screen, const QRect& row) {
    const QRgb accent = screen.pixel(row.right(), row.center().y());
    // Inside the rounded corners every column of the row is green but where text is.
    const auto has_text = [&](int x) {
        for (int y = row.top() + 6; y <= row.bottom() - 6; ++y)
            if (screen.pixel(x, y) != accent) return true;
        return false;
    };
    int right = row.right();
    while (right > row.left() && !has_text(right)) --right;
    // Gaps between the glyphs of one word are narrower than this.
    constexpr int kWordGap = 5;
    int left = right;
    for (int gap = 0; left > row.left() && gap < kWordGap; --left)
        gap = has_text(left - 1) ? 0 : gap + 1;
    return QPoint((left + kWordGap + right) / 2, row.center().y());
}

bool stand_in_received(VLTest::StandIn& service, const std::string& kind,
                       const std::vector<std::string>& parts) {
    return service.waitFor([&](const nlohmann::json& records) {
        for (const auto& record : records) {
            if (record.value("kind", "") != kind) continue;
            const std::string text = record.dump();
            bool all = true;
            for (const std::string& part : parts) all = all && text.find(part) != std::string::npos;
            if (all) return true;
        }
        return false;
    });
}

// Host A and member B on one board: B's chat reaches A's closed panel as a preview; B asks to
// speak, A grants it from the request row, and B presents.
TEST_F(TwoPrograms, AChatAndARequestToSpeakReachTheHost) {
    const MeetingPlaces places = meeting_places();
    start("host-a", "member-b", "people");
    ASSERT_FALSE(HasFatalFailure());
    ProgramRun& member = *second;
    const QPoint atMember(kSecondWindowLeft, 0);
    const auto capture = [&] { return capture_screen(screen_name, folder); };
    const auto at = [](const QImage& screen, const QRect& area) { return screen.copy(area); };
    QImage screen;

    // Both lay out their tool bars alike, with the chat open; the host closes its chat.
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            return !screen.isNull() &&
                   same_look(at(screen, places.pen), at(screen, places.pen.translated(atMember))) &&
                   at(screen, places.chatPanel) != at(screen, places.chatPanel.translated(0, 300));
        },
        30000));
    const QImage chatOpen = at(screen, places.mainChat);
    click(screen_name, places.mainChat.center());
    rest_pointer(screen_name);
    ASSERT_TRUE(
        VLTest::wait_until([&] { return !same_look(at(capture(), places.mainChat), chatOpen); }));
    QTest::qWait(500);
    screen = capture();
    const QImage chatClosed = at(screen, places.mainChat);
    const QImage noChat = at(screen, places.chatPanel);

    // B says hello; A's panel previews it collapsed, its top 60 rows only, then hides again.
    QElapsedTimer clock;
    clock.start();
    click(screen_name, atMember + places.chatInput.center());
    type_chinese(screen_name, {"U4F60", "U597D"});  // 你好
    run_tool(screen_name, "xdotool", {"key", "Return"});
    const QRect collapsed(QPoint(0, 0), QSize(view::chatpanel::kWidth, 60));
    // Past the panel's shadow.
    const QRect below = QRect(QPoint(0, 0), places.chatPanel.size()).adjusted(0, 60 + 60, 0, 0);
    // When the last capture that found no preview began: the preview came after it.
    qint64 lastMissed = 0;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            const qint64 taken = clock.elapsed();
            screen = capture();
            const QImage panel = at(screen, places.chatPanel);
            const bool previewed = panel.copy(collapsed) != noChat.copy(collapsed) &&
                                   panel.copy(below) == noChat.copy(below);
            if (!previewed) lastMissed = taken;
            return previewed;
        },
        20000))
        << member.out();
    screen.save(screenshot("two_programs_chat.png"));
    ASSERT_TRUE(
        VLTest::wait_until([&] { return at(screen = capture(), places.chatPanel) == noChat; }));
    // Shown for 3 s, which a coarse timer may end a few percent early; a capture takes its
    // picture somewhere within its own time, so only this span is sure to hold the whole showing.
    EXPECT_GE(clock.elapsed() - lastMissed, 2850);
    // The panel's shadow gone with it, the button shows the unread look.
    const QImage unread = at(screen, places.mainChat);
    EXPECT_FALSE(same_look(unread, chatClosed));
    click(screen_name, places.mainChat.center());
    rest_pointer(screen_name);
    EXPECT_TRUE(
        VLTest::wait_until([&] { return same_look(at(capture(), places.mainChat), chatOpen); }));

    // A switches the permission mode on (no conference runs here, so no avatar of B shows and
    // no tip asks to click one); B becomes a listener and asks to speak.
    click(screen_name, places.permission.center());
    rest_pointer(screen_name);
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            return !same_look(at(screen, places.pen.translated(atMember)), at(screen, places.pen));
        },
        20000));
    click(screen_name, atMember + places.speakingState.center());
    rest_pointer(screen_name);
    EXPECT_TRUE(stand_in_received(service, "meetingNotice",
                                  {"host-a", "handle_req_for_presenter", "member-b"}));
    const QRect lowerBoard(kCanvasInWindow.left(), kCanvasInWindow.center().y(),
                           kCanvasInWindow.width(), kCanvasInWindow.height() / 2);
    QRect row;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            row = request_rows(screen, lowerBoard);
            return !row.isNull();
        },
        20000));
    screen.save(screenshot("two_programs_request.png"));
    EXPECT_EQ(row.size(), QSize(310, 40));

    click(screen_name, last_word(screen, row));
    rest_pointer(screen_name);
    EXPECT_TRUE(stand_in_received(service, "request",
                                  {"/MeetingServer/meeting/reviewSpeakerRequest",
                                   "meetingSpeakerRequestId=1&reviewStatus=1"}));
    EXPECT_TRUE(VLTest::wait_until([&] { return request_rows(capture(), lowerBoard).isNull(); }));
    // B presents: its main tool bar is back, ending as A's.
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            return same_look(at(screen, places.pen.translated(atMember)), at(screen, places.pen));
        },
        20000));
    screen.save(screenshot("two_programs_presenter.png"));
}

// The live video of a 320 x 240 source as the canvas shows it: the board's units scaled to the
// canvas, nearly all of it in the picture's colour.
bool shows_live_video(const ColourPatch& patch) {
    const QSize expected(320 * kCanvasInWindow.width() / 2048,
                         240 * kCanvasInWindow.height() / 1280);
    return std::abs(patch.bounds.width() - expected.width()) <= 3 &&
           std::abs(patch.bounds.height() - expected.height()) <= 3 &&
           patch.count > expected.width() * expected.height() * 9 / 10;
}

// Both programs join the topic's conference, A's test picture red, B's blue. Each board shows the
// other's live video and each hears the other loud; A mutes, then leaves the board.
TEST_F(TwoPrograms, ConferencePicturesAndVoicesReachTheOtherProgram) {
    init_meeting_window_art();
    const MeetingPlaces places = meeting_places();
    const CameraChoice camera = camera_choice();
    ASSERT_FALSE(camera.button.isNull());
    const QString topic = "conference";
    service.command({{"cmd", "liveStream"}, {"topicId", topic.toStdString()}, {"on", true}});
    const std::string plugins = VLTest::builtProgram("tests/gst-plugins");
    for (auto [setup, colour] :
         {std::make_pair(&firstSetup, "#ff0000"), std::make_pair(&secondSetup, "#0000ff")}) {
        // The conference's link counts as lost after a second of silence: the outage below
        // stays short.
        setup->settings = {{"verbosity", true},
                           {"videoAppId", "0123456789abcdef0123456789abcdef"},
                           {"videoTestColor", colour},
                           {"audioTestTone", true},
                           {"conferenceTimeoutMs", 1000}};
        setup->environment["GST_PLUGIN_PATH"] = plugins;
    }
    start("talker-a", "talker-b", topic);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(firstSession.isEmpty());
    ASSERT_FALSE(secondSession.isEmpty());
    // The meeting service tells each who the other is, with the session the other's conference
    // account is.
    service.push(2, 16,
                 json{{"attenderId", "talker-a"}, {"sessionId", firstSession.toStdString()}}.dump(),
                 secondSession.toStdString());
    service.push(
        2, 16, json{{"attenderId", "talker-b"}, {"sessionId", secondSession.toStdString()}}.dump(),
        firstSession.toStdString());
    // Within 5 s the canvas shows a live video in the colour; the last capture is kept.
    const auto expect_live_video = [&](const QRect& canvas, QRgb colour, const char* name) {
        QImage screen;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(VLTest::wait_until(
            [&] {
                screen = capture_screen(screen_name, folder);
                return shows_live_video(patch_of(screen, canvas, colour));
            },
            5000))
            << name << " after " << clock.elapsed() << " ms";
        screen.save(screenshot(name));
    };

    // A shows its camera: B's board shows A's red picture at the camera's size.
    ASSERT_TRUE(choose_camera(screen_name, *first, places.video.center(), camera));
    expect_live_video(secondCanvas, qRgb(255, 0, 0), "two_programs_conference_red.png");

    // B shows its camera on top: A's board shows B's blue picture.
    ASSERT_TRUE(choose_camera(screen_name, *second,
                              places.video.center() + QPoint(kSecondWindowLeft, 0), camera));
    expect_live_video(firstCanvas, qRgb(0, 0, 255), "two_programs_conference_blue.png");

    // Each hears the other loud: the participant shows as speaking.
    const QString speaking = "participant %1 status 5";
    EXPECT_TRUE(VLTest::wait_until([&] { return logged(*second, speaking.arg("talker-a")); }));
    EXPECT_TRUE(VLTest::wait_until([&] { return logged(*first, speaking.arg("talker-b")); }));

    // The meeting service stops answering until both programs noticed: both join again by
    // themselves, and the pictures and voices flow both ways again.
    const uint32_t uidOfA =
        service.command({{"cmd", "signallingUids"}})["uids"].value(firstSession.toStdString(), 0u);
    const uint32_t uidOfB =
        service.command({{"cmd", "signallingUids"}})["uids"].value(secondSession.toStdString(), 0u);
    ASSERT_NE(uidOfA, 0u);
    ASSERT_NE(uidOfB, 0u);
    const QString firstPicture = "first picture of %1";
    const int picturesSeenByA = logged_count(*first, firstPicture.arg(uidOfB));
    const int picturesSeenByB = logged_count(*second, firstPicture.arg(uidOfA));
    const int aHeardByB = logged_count(*second, speaking.arg("talker-a"));
    const int bHeardByA = logged_count(*first, speaking.arg("talker-b"));
    service.freeze(true);
    const bool noticed = VLTest::wait_until(
        [&] { return logged(*first, "onConnectionLost") && logged(*second, "onConnectionLost"); });
    service.freeze(false);
    ASSERT_TRUE(noticed);
    for (ProgramRun* run : {first.get(), second.get()})
        EXPECT_TRUE(VLTest::wait_until([&] { return logged(*run, "rejoined channel"); }, 20000));
    EXPECT_TRUE(service.relayCount(uidOfA).present);
    EXPECT_TRUE(service.relayCount(uidOfB).present);
    EXPECT_TRUE(VLTest::wait_until([&] {
        return logged_count(*first, firstPicture.arg(uidOfB)) > picturesSeenByA;
    })) << "A sees B's pictures again";
    EXPECT_TRUE(VLTest::wait_until([&] {
        return logged_count(*second, firstPicture.arg(uidOfA)) > picturesSeenByB;
    })) << "B sees A's pictures again";
    // Each went offline for the other and came back speaking.
    EXPECT_TRUE(VLTest::wait_until(
        [&] { return logged_count(*second, speaking.arg("talker-a")) > aHeardByB; }));
    EXPECT_TRUE(VLTest::wait_until(
        [&] { return logged_count(*first, speaking.arg("talker-b")) > bHeardByA; }));
    // B's own picture lies over A's on B's board.
    expect_live_video(firstCanvas, qRgb(0, 0, 255), "two_programs_conference_blue_again.png");

    // A mutes: B sees A's microphone closed; the relay gets A's pictures but no more sound.
    click(screen_name, places.mic.center());
    EXPECT_TRUE(
        VLTest::wait_until([&] { return logged(*second, "participant talker-a status 4"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto muted = service.relayCount(uidOfA);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto later = service.relayCount(uidOfA);
    EXPECT_EQ(later.audio, muted.audio) << "sound from a muted participant";
    EXPECT_GT(later.video, muted.video) << "its pictures go on";

    // A closes its board: it leaves the conference, B sees it offline, the relay hears no more.
    close_window(screen_name, board_window(screen_name, *first));
    ASSERT_TRUE(VLTest::wait_until([&] { return visible_windows(screen_name, *first).isEmpty(); }))
        << "A's board window did not close";
    EXPECT_TRUE(
        VLTest::wait_until([&] { return logged(*second, "participant talker-a status 2"); }));
    const auto gone = service.relayCount(uidOfA);
    EXPECT_FALSE(gone.present);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto afterwards = service.relayCount(uidOfA);
    EXPECT_EQ(afterwards.audio, gone.audio);
    EXPECT_EQ(afterwards.video, gone.video) << "packets from a participant that left";
}

}  // namespace
