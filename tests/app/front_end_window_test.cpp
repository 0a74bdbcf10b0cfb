#include "app/app_fixture.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/stand_in.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using VLTest::front_end_told;
using VLTest::kSecondWindowLeft;
using VLTest::ProgramRun;
using VLTest::ProgramSetup;
using VLTest::run_tool;

namespace {

// The program's board window no longer shows.
bool board_gone(const QString& display, const ProgramRun& run) {
    return VLTest::wait_until(
        [&] {
            return run_tool(display, "xdotool",
                            {"search", "--all", "--onlyvisible", "--pid",
                             QString::number(run.pid()), "--name", "\\["})
                .isEmpty();
        },
        30000);
}

}  // namespace

// The front-end's window, pressed as a user would: "leave" leaves the board and keeps the login,
// "enter board" enters again, and what fails says why in the window.
TEST(FrontEndWindow, LeaveKeepsTheLoginEnterBoardEntersAgainAndFailuresSayWhy) {
    VLTest::PrivateDisplay display(1);
    const QString screen = display.name();
    ASSERT_FALSE(screen.isEmpty()) << "no Xvfb";
    auto service = std::make_unique<VLTest::StandIn>();
    ProgramSetup setup;
    setup.frontEndWindow = true;
    const std::unique_ptr<ProgramRun> run =
        VLTest::start_program(*service, screen, "walker", "corridor", setup);
    ASSERT_FALSE(VLTest::place_board_window(screen, *run, 0).isNull()) << run->out() << run->err();
    const auto told = [&](const QString& text) {
        return VLTest::wait_until([&] { return front_end_told(*run, text); }, 30000);
    };
    const QPoint frontEndAt(kSecondWindowLeft - 400, 460);
    const QString frontEnd = VLTest::place_front_end(screen, "walker", frontEndAt);
    ASSERT_FALSE(frontEnd.isEmpty()) << run->out();
    const auto press = [&](const QString& button) {
        ASSERT_TRUE(VLTest::press_front_end(screen, *run, frontEnd, frontEndAt, button))
            << run->out();
    };
    ASSERT_TRUE(told("in the board corridor")) << run->out();

    press("leave");
    EXPECT_TRUE(board_gone(screen, *run));
    EXPECT_TRUE(told("left the board corridor, still logged in")) << run->out();
    // Out of the board, "leave" has nothing to do and says so.
    press("leave");
    EXPECT_TRUE(told("no board to leave")) << run->out();

    // Entering needs the login that was kept.
    press("enter board");
    EXPECT_FALSE(VLTest::place_board_window(screen, *run, 0).isNull()) << run->out();
    EXPECT_TRUE(VLTest::wait_until([&] {
        return QString::fromStdString(run->out()).count("front-end: in the board corridor") == 2;
    })) << run->out();

    // The meeting service goes away: each command that needs it says so, with the reason.
    press("leave");
    EXPECT_TRUE(board_gone(screen, *run));
    service.reset();
    const struct {
        const char* button;
        const char* told;
    } failures[] = {
        {"enter board", "no board from the meeting service: "},
        {"login", "no session from the meeting service: "},
    };
    for (const auto& failure : failures) {
        press(failure.button);
        EXPECT_TRUE(VLTest::wait_until([&] {
            // A reason follows the text.
            for (const QString& line : QString::fromStdString(run->out()).split('\n'))
                if (line.startsWith(QString("front-end: ") + failure.told) &&
                    line.size() > static_cast<int>(strlen("front-end: ") + strlen(failure.told)))
                    return true;
            return false;
        })) << failure.button
            << "\n"
            << run->out();
    }

    press("quit");
    EXPECT_EQ(run->wait(60000), 0) << run->err();
}
