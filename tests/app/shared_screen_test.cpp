#include "app/app_fixture.h"
#include "app/meeting_window_art.h"
#include "app/program_meeting.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <memory>
#include <string>

#include <signal.h>

namespace {

using VLTest::capture_screen;
using VLTest::kCanvasInWindow;
using VLTest::kSecondWindowLeft;
using VLTest::ProgramRun;
using VLTest::screenshot;

// A window of one colour that no board shows, over the lower right of the first board window:
// a screen shared from there carries a patch of it.
constexpr QRgb kMarkerColour = qRgb(255, 0, 255);
const QRect kMarker(620, 330, 360, 320);

// How many of the canvas's pixels show the marker's colour.
int marker_pixels(const QImage& screen, int windowLeft) {
    return VLTest::patch_of(screen, kCanvasInWindow.translated(windowLeft, 0), kMarkerColour).count;
}

// A shares its whole screen. B's board shows it, and so does C's, whose program starts while the
// share runs, and again after C left the board and entered it again, and after its program
// ended and a new one came. A stops: the video leaves B's and C's boards. A shares again, and its
// program is killed during the share: its last picture leaves the others' boards as well; and so
// it does when A, back with a new program, quits during a share.
TEST(SharedScreen, ShowsOnALateBoardAndLeavesEveryBoardWhenTheShareOrItsProgramEnds) {
    init_meeting_window_art();
    const VLTest::MeetingPlaces places = VLTest::meeting_places();
    const VLTest::CameraChoice screenChoice = VLTest::camera_choice(VLTest::kScreenChoice);
    ASSERT_FALSE(screenChoice.button.isNull());
    VLTest::PrivateDisplay display(3);
    const QString screen_name = display.name();
    ASSERT_FALSE(screen_name.isEmpty()) << "no Xvfb";
    VLTest::StandIn service;
    const QString topic = "screen-share";
    service.command({{"cmd", "liveStream"}, {"topicId", topic.toStdString()}, {"on", true}});
    VLTest::ProgramSetup setup;
    setup.settings = {{"verbosity", true}, {"videoAppId", "0123456789abcdef0123456789abcdef"}};
    // The video source dialog lists the test plugin's camera, as the one built here does.
    setup.environment["GST_PLUGIN_PATH"] = VLTest::builtProgram("tests/gst-plugins");
    VLTest::ProgramSetup frontEndSetup = setup;
    frontEndSetup.frontEndWindow = true;

    const QString accounts[] = {"sharer-a", "viewer-b", "late-c"};
    std::unique_ptr<ProgramRun> runs[3];
    const auto start = [&](int i, const VLTest::ProgramSetup& given) {
        runs[i] = VLTest::start_program(service, screen_name, accounts[i], topic, given);
        ASSERT_FALSE(
            VLTest::place_board_window(screen_name, *runs[i], i * kSecondWindowLeft).isNull())
            << runs[i]->out() << runs[i]->err();
    };
    start(0, setup);
    ASSERT_FALSE(HasFatalFailure());
    start(1, setup);
    ASSERT_FALSE(HasFatalFailure());

    VLTest::TempDir pictures;
    const QString marker = QString::fromStdString(pictures.file("marker.png"));
    QImage patch(kMarker.size(), QImage::Format_RGB32);
    patch.fill(kMarkerColour);
    ASSERT_TRUE(patch.save(marker));
    const VLTest::SpawnedProcess markerWindow(
        {"/usr/bin/env", "DISPLAY=" + screen_name.toStdString(), "display", "-borderwidth", "0",
         "-geometry", QString("+%1+%2").arg(kMarker.left()).arg(kMarker.top()).toStdString(),
         marker.toStdString()});
    // The screen is captured into a folder of the test's own: A's programs come and go.
    const QString folder = QString::fromStdString(pictures.path());
    QImage screen;
    // Raised over a board window that came since, the marker shows whole.
    const auto show_marker = [&] {
        ASSERT_TRUE(VLTest::wait_until(
            [&] {
                // The viewer names its window after the picture.
                const QString window = VLTest::run_tool(
                    screen_name, "xdotool", {"search", "--onlyvisible", "--name", "marker\\.png"});
                if (!window.isEmpty())
                    VLTest::run_tool(screen_name, "xdotool",
                                     {"windowraise", window.section('\n', 0, 0)});
                screen = capture_screen(screen_name, folder);
                return VLTest::patch_of(screen, kMarker, kMarkerColour).count ==
                       kMarker.width() * kMarker.height();
            },
            30000))
            << "the marker does not show: "
            << VLTest::patch_of(screen, kMarker, kMarkerColour).count << " pixels";
    };
    show_marker();
    ASSERT_FALSE(HasFatalFailure());

    // Whether the boards of those programs show A's screen, within a generous deadline for a
    // loaded machine; the last screen is kept.
    const auto boards_show = [&](std::initializer_list<int> viewers, bool shown, const char* name) {
        QString counts;
        const bool all = VLTest::wait_until(
            [&] {
                screen = capture_screen(screen_name, folder);
                counts.clear();
                bool every = true;
                for (int i : viewers) {
                    const int count = marker_pixels(screen, i * kSecondWindowLeft);
                    counts += QString(" %1: %2").arg(accounts[i]).arg(count);
                    // A patch of the marker, scaled down about five times.
                    every = every && (shown ? count > 1000 : count == 0);
                }
                return every;
            },
            60000);
        screen.save(screenshot(name));
        EXPECT_TRUE(all) << name << (shown ? ": not shown" : ": still shown") << ";"
                         << counts.toStdString();
        return all;
    };
    const auto share = [&] {
        ASSERT_TRUE(
            VLTest::choose_camera(screen_name, *runs[0], places.video.center(), screenChoice))
            << runs[0]->out();
    };

    ASSERT_TRUE(boards_show({1}, false, "shared_screen_none.png"));
    share();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(boards_show({1}, true, "shared_screen_b.png")) << runs[1]->out();

    // C comes while the share runs, driven through its front-end's window.
    start(2, frontEndSetup);
    ASSERT_FALSE(HasFatalFailure());
    boards_show({1, 2}, true, "shared_screen_late_c.png");

    // C leaves the board through its front-end and enters it again.
    const QPoint frontEndAt(2 * kSecondWindowLeft + 600, 460);
    const QString frontEnd = VLTest::place_front_end(screen_name, accounts[2], frontEndAt);
    ASSERT_FALSE(frontEnd.isEmpty()) << runs[2]->out();
    const auto press = [&](const QString& button) {
        ASSERT_TRUE(VLTest::press_front_end(screen_name, *runs[2], frontEnd, frontEndAt, button))
            << runs[2]->out();
    };
    press("leave");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return VLTest::front_end_told(*runs[2], "left the board"); }, 30000))
        << runs[2]->out();
    press("enter board");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(VLTest::place_board_window(screen_name, *runs[2], 2 * kSecondWindowLeft).isNull())
        << runs[2]->out();
    boards_show({1, 2}, true, "shared_screen_c_entered_again.png");

    // C's program ends without a word, and C comes back with a new one while the meeting service
    // reads each message a second late: the relay's notices and A's pictures come long before
    // the board's document and the signalling's names.
    runs[2].reset();
    service.delayReads(1000);
    start(2, setup);
    ASSERT_FALSE(HasFatalFailure());
    boards_show({1, 2}, true, "shared_screen_c_restarted.png");
    service.delayReads(0);
    // Once the board's document came, the video shows on it.
    EXPECT_TRUE(VLTest::shows_first_page(runs[2]->home()));
    boards_show({1, 2}, true, "shared_screen_c_restarted_page.png");

    // A stops sharing with its video button.
    VLTest::click(screen_name, places.video.center());
    boards_show({1, 2}, false, "shared_screen_stopped.png");

    // A shares again, and its program ends during the share without a word.
    share();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(boards_show({1, 2}, true, "shared_screen_again.png"));
    ASSERT_EQ(::kill(runs[0]->pid(), SIGKILL), 0);
    EXPECT_EQ(runs[0]->wait(30000), 128 + SIGKILL);
    boards_show({1, 2}, false, "shared_screen_sharer_killed.png");

    // A comes back with a new program, shares again and quits through its front-end.
    start(0, frontEndSetup);
    ASSERT_FALSE(HasFatalFailure());
    const QPoint sharerFrontEndAt(kMarker.left(), 150);
    const QString sharerFrontEnd =
        VLTest::place_front_end(screen_name, accounts[0], sharerFrontEndAt);
    ASSERT_FALSE(sharerFrontEnd.isEmpty()) << runs[0]->out();
    show_marker();
    ASSERT_FALSE(HasFatalFailure());
    share();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(boards_show({1, 2}, true, "shared_screen_sharer_back.png"));
    ASSERT_TRUE(
        VLTest::press_front_end(screen_name, *runs[0], sharerFrontEnd, sharerFrontEndAt, "quit"))
        << runs[0]->out();
    EXPECT_GE(runs[0]->wait(90000), 0) << "A does not quit";
    boards_show({1, 2}, false, "shared_screen_sharer_quit.png");
}

}  // namespace
