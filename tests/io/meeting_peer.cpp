// The second participant of the two-engine test: an engine of its own that logs in to the
// stand-in, joins the board and the chat room, and reports on stdout what reaches it:
// "ready" once its board shows, then "stroke ..." lines (see finishedStrokes), "chat <text>" and
// "signal <text>". Ends when its stdin closes.
// Usage: meeting_peer <stand-in port> <account id> <session id> <topic id> <chat room id>
#include "io/velorin_business_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/meeting_board.h"
#include "support/meeting_fixture.h"
#include "support/temp_dir.h"

#include <QGuiApplication>

#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

constexpr const char* kScreen = "PEER";
constexpr int kWidth = 2048;
constexpr int kHeight = 1280;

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

// True once stdin is closed (or unreadable); waits at most the given time for it.
bool stdinClosed(int timeoutMs) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, timeoutMs) <= 0) return false;
    char byte;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

int fail(const char* step) {
    report(std::string("failed ") + step);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return fail("usage");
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
    service.getSession()->set_limits(VLTest::ampleLimits());
    VLIO::VelorinBusinessInterface::setChatMessageCallback(reportChat);
    VLIO::VelorinBusinessInterface::setSignalMessageCallback(reportSignal);
    if (VLIO::VelorinBusinessInterface::login(sender, sessionId) != 0) return fail("login");
    VLIO::VelorinBusinessInterface::joinChatRoom(sessionId, room);
    if (!VLTest::joinMeetingBoard(topicId, kScreen, kWidth, kHeight)) return fail("join");
    report("ready");

    std::set<std::string> reported;
    while (!stdinClosed(10)) {
        VLTest::settleScreen(kScreen);
        for (const auto& line : VLTest::finishedStrokes())
            if (reported.insert(line).second) report(line);
    }

    VLIO::VelorinRenderInterface::releaseScreen(kScreen);
    VLIO::VelorinBusinessInterface::leaveTopic(topicId.c_str());
    VLIO::VelorinRenderInterface::releaseRenderer();
    VLIO::VelorinBusinessInterface::logout();
    service.stop();
    return 0;
}
