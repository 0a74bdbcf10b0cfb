// The second participant of the two-engine test: an engine of its own that logs in to the
// stand-in, joins the board and the chat room, and reports on stdout what reaches it:
// "ready" once its board shows, then "stroke ..." and "text ..." lines and a "widgets ..." line
// whenever the widgets lie differently (see finishedStrokes, shownTexts and shownWidgets), "chat
// <text>" and "signal <text>". Ends when its stdin closes. Given points to watch
// ("x,y;x,y;..." in pixels of its 2048 x 1280 board), it also reports "inked <index> <steady clock
// ns>" the first time each one shows something other than what it showed once ready, and "cleared
// <index>" the first time an inked one shows that again (within rounding), and "shows <index> <r>
// <g> <b>" whenever one shows another colour than it last did. Its page is the
// meeting's usual one unless a page id follows: that of the page the other participant shows.
// Commands, one a line on stdin:
//   "waiting bytes <n>": the received actions waiting to run are bounded at n bytes instead of
//       the product's bound; answered "waiting bytes <n>"
//   "block at page turn <ms>": nothing is rendered until a page waits to be shown, then the
//       thread that renders stops that long, as a GUI thread loading a document's page does;
//       reported "blocked" when it stops and "unblocked" when it goes on
//   "executor stop", "executor start": the board runs no received action from now on, as a
//       board far too busy to keep up, or runs them again; answered "executor stopped" or
//       "executor started"
//   "strokes": answered "strokes <n>", the finished strokes on the page shown
//   "edit text <id> <text>": the text block of that id on the page shown is edited here, as
//       its editor does (see editTextBlock); answered "edited <id> <text>"
//   "texts": answered "texts" followed by " | <line>" for each of shownTexts
//   "drawn strokes": answered "drawn strokes <n>", the stroke elements its page's view draws
// Usage: meeting_peer <stand-in port> <account id> <session id> <topic id> <chat room id>
//        [<points to watch> [<page id>]]
#include "core/hub/action_executor_pool.h"
#include "core/hub/action_hub.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/meeting_board.h"
#include "support/meeting_fixture.h"
#include "support/stdin_lines.h"
#include "support/temp_dir.h"

#include <QGuiApplication>

#include <array>
#include <chrono>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kScreen = "PEER";
constexpr int kWidth = 2048;
constexpr int kHeight = 1280;

constexpr const char* kEditText = "edit text ";

std::mutex g_outputLock;

void report(const std::string& line) {
    std::lock_guard<std::mutex> guard(g_outputLock);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void reportChat(const char* text) {
    report(std::string("chat ") + text);
}
void reportSignal(const char* text) {
    report(std::string("signal ") + text);
}

// A block armed by "block at page turn": how long, none when unarmed.
std::chrono::milliseconds g_blockAtPageTurn{0};

void handleCommand(const std::string& line) {
    size_t value = 0;
    int milliseconds = 0;
    if (std::sscanf(line.c_str(), "waiting bytes %zu", &value) == 1) {
        VLCore::DataHub::instance()->getActionHub()->setByteLimit(value);
        report("waiting bytes " + std::to_string(value));
    } else if (std::sscanf(line.c_str(), "block at page turn %d", &milliseconds) == 1) {
        g_blockAtPageTurn = std::chrono::milliseconds(milliseconds);
    } else if (line == "executor stop") {
        VLCore::DataHub::instance()->getExecutorPool()->stop();
        report("executor stopped");
    } else if (line == "executor start") {
        VLCore::DataHub::instance()->getExecutorPool()->start();
        report("executor started");
    } else if (line == "strokes") {
        report("strokes " + std::to_string(VLTest::finishedStrokes().size()));
    } else if (line == "drawn strokes") {
        report("drawn strokes " + std::to_string(VLTest::drawnStrokeElements()));
    } else if (line.rfind(kEditText, 0) == 0) {
        const std::string rest = line.substr(std::strlen(kEditText));
        const size_t space = rest.find(' ');
        VLTest::editTextBlock(rest.substr(0, space),
                              space == std::string::npos ? "" : rest.substr(space + 1));
        report("edited " + rest);
    } else if (line == "texts") {
        std::string shown = "texts";
        for (const auto& text : VLTest::shownTexts()) shown += " | " + text;
        report(shown);
    }
}

// While a block is armed the page turn is awaited without rendering, so that no frame shows the
// page before the block.
bool blockedAtPageTurn() {
    if (g_blockAtPageTurn.count() == 0) return false;
    const auto board = VLCore::getChannelBoard();
    if (!board || !board->isPageShowPending()) return true;
    report("blocked");
    std::this_thread::sleep_for(g_blockAtPageTurn);
    g_blockAtPageTurn = std::chrono::milliseconds(0);
    report("unblocked");
    return false;
}

struct WatchedPoint {
    int x = 0;
    int y = 0;
    std::array<uint8_t, 4> before{};
    std::array<uint8_t, 4> last{};
    bool inked = false;
    bool cleared = false;
};

// Channel levels a page redrawn where ink was taken away may differ by from the page as it was.
constexpr int kClearedTolerance = 3;

bool showsBefore(const WatchedPoint& point, const std::array<uint8_t, 4>& now) {
    for (size_t c = 0; c < now.size(); ++c)
        if (std::abs(now[c] - point.before[c]) > kClearedTolerance) return false;
    return true;
}

std::vector<WatchedPoint> parseWatchedPoints(const std::string& text) {
    std::vector<WatchedPoint> points;
    std::istringstream list(text);
    std::string item;
    while (std::getline(list, item, ';')) {
        WatchedPoint point;
        if (std::sscanf(item.c_str(), "%d,%d", &point.x, &point.y) == 2) points.push_back(point);
    }
    return points;
}

void reportWatchedPoints(VLTest::GLTestContext& gl, std::vector<WatchedPoint>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        WatchedPoint& point = points[i];
        const auto now = gl.pixel(point.x, point.y);
        if (now != point.last) {
            point.last = now;
            report("shows " + std::to_string(i) + " " + std::to_string(now[0]) + " " +
                   std::to_string(now[1]) + " " + std::to_string(now[2]));
        }
        if (point.inked) {
            if (point.cleared || !showsBefore(point, now)) continue;
            point.cleared = true;
            report("cleared " + std::to_string(i));
            continue;
        }
        if (now == point.before) continue;
        point.inked = true;
        const auto at = std::chrono::steady_clock::now().time_since_epoch();
        report("inked " + std::to_string(i) + " " +
               std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(at).count()));
    }
}

int fail(const char* step) {
    report(std::string("failed ") + step);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 8) return fail("usage");
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    const std::string sender = argv[2], sessionId = argv[3], topicId = argv[4], room = argv[5];

    VLTest::GLTestContext gl(true, kWidth, kHeight);
    if (!gl.isValid()) return fail("gl");
    VLTest::TempDir dir;
    auto& service = VLIO::VelorinService::instance();
    if (!VLTest::initParticipantEngine(dir)) return fail("init");
    VLTest::useStandInPort(std::stoi(argv[1]));
    // The files inserted on the board come from the stand-in, which serves them on the same port.
    VLIO::ServerInfo files;
    files.set("127.0.0.1", argv[1], "http");
    service.setServer("file", files);
    service.getSession()->set_limits(VLTest::ampleLimits());
    VLIO::VelorinBusinessInterface::setChatMessageCallback(reportChat);
    VLIO::VelorinBusinessInterface::setSignalMessageCallback(reportSignal);
    if (VLIO::VelorinBusinessInterface::login(sender, sessionId) != 0) return fail("login");
    VLIO::VelorinBusinessInterface::joinChatRoom(sessionId, room);
    if (!VLTest::joinMeetingBoard(topicId, kScreen, kWidth, kHeight, argc == 8 ? argv[7] : ""))
        return fail("join");
    VLTest::settleScreen(kScreen);
    std::vector<WatchedPoint> watched = parseWatchedPoints(argc >= 7 ? argv[6] : "");
    for (WatchedPoint& point : watched) point.last = point.before = gl.pixel(point.x, point.y);
    report("ready");

    std::set<std::string> reported;
    std::string pending;
    std::vector<std::string> commands;
    while (VLTest::readStdinLines(pending, commands, watched.empty() ? 10 : 1)) {
        for (const auto& command : commands) handleCommand(command);
        commands.clear();
        if (blockedAtPageTurn()) continue;
        if (watched.empty()) {
            VLTest::settleScreen(kScreen);
        } else {
            // One frame at a time, so that a point is seen on the frame that draws it.
            VLIO::VelorinRenderInterface::render(kScreen);
            reportWatchedPoints(gl, watched);
        }
        for (const auto& lines : {VLTest::finishedStrokes(), VLTest::shownTexts(),
                                  std::vector<std::string>{VLTest::shownWidgets()}})
            for (const auto& line : lines)
                if (reported.insert(line).second) report(line);
    }

    VLIO::VelorinRenderInterface::releaseScreen(kScreen);
    VLIO::VelorinBusinessInterface::leaveTopic(topicId.c_str());
    VLIO::VelorinRenderInterface::releaseRenderer();
    VLIO::VelorinBusinessInterface::logout();
    service.stop();
    return 0;
}
