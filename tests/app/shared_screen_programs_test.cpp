#include "app/app_fixture.h"
#include "app/meeting_window_art.h"
#include "app/program_meeting.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/stand_in.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

using VLTest::camera_choice;
using VLTest::CameraChoice;
using VLTest::capture_screen;
using VLTest::choose_camera;
using VLTest::kScreenChoice;
using VLTest::kSecondWindowLeft;
using VLTest::logged;
using VLTest::logged_count;
using VLTest::place_board_window;
using VLTest::ProgramRun;
using VLTest::run_tool;
using VLTest::screenshot;
using VLTest::sessions_besides;
using VLTest::start_program;

namespace {

// Three whole programs, each driven through its front-end's window as a user would: A shares its
// screen; B leaves and enters again, then logs in anew (the board comes back by itself), and sees
// A's screen each time; C, joining late, sees it too. Then each quits through its front-end and
// ends cleanly: exit code 0, and no sanitizer report on the way out.
TEST(TwoProgramsAndALateOne, ReEnteredAndLateParticipantsSeeTheSharedScreenAndAllQuitCleanly) {
    init_meeting_window_art();
    const VLTest::MeetingPlaces places = VLTest::meeting_places();
    const CameraChoice screenChoice = camera_choice(kScreenChoice);
    ASSERT_FALSE(screenChoice.button.isNull());
    VLTest::PrivateDisplay display(3);
    const QString screen_name = display.name();
    ASSERT_FALSE(screen_name.isEmpty()) << "no Xvfb";
    VLTest::StandIn service;
    const QString topic = "shared-screen";
    service.command({{"cmd", "liveStream"}, {"topicId", topic.toStdString()}, {"on", true}});
    VLTest::ProgramSetup setup;
    setup.settings = {{"verbosity", true}, {"videoAppId", "0123456789abcdef0123456789abcdef"}};
    setup.environment["GST_PLUGIN_PATH"] = VLTest::builtProgram("tests/gst-plugins");
    setup.frontEndWindow = true;

    const QString accounts[] = {"sharer-a", "viewer-b", "late-c"};
    std::unique_ptr<ProgramRun> runs[3];
    QString frontEnds[3];
    // Each front-end's window over the lower right of its program's board window.
    const auto frontEndAt = [](int i) { return QPoint(i * kSecondWindowLeft + 600, 460); };
    QStringList sessions;
    const auto start = [&](int i) {
        runs[i] = start_program(service, screen_name, accounts[i], topic, setup);
        ASSERT_FALSE(place_board_window(screen_name, *runs[i], i * kSecondWindowLeft).isNull())
            << runs[i]->out() << runs[i]->err();
        frontEnds[i] = VLTest::place_front_end(screen_name, accounts[i], frontEndAt(i));
        ASSERT_FALSE(frontEnds[i].isEmpty()) << runs[i]->out();
        sessions << sessions_besides(service, sessions);
    };
    const auto press = [&](int i, const QString& button) {
        ASSERT_TRUE(
            VLTest::press_front_end(screen_name, *runs[i], frontEnds[i], frontEndAt(i), button))
            << runs[i]->out();
    };
    const auto signalling_uid = [&](const QString& session) {
        uint32_t uid = 0;
        VLTest::wait_until(
            [&] {
                uid = service.command({{"cmd", "signallingUids"}})["uids"].value(
                    session.toStdString(), 0u);
                return uid != 0;
            },
            30000);
        return uid;
    };
    const QString firstPicture = "first picture of %1";

    start(0);
    ASSERT_FALSE(HasFatalFailure());
    start(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sessions.size(), 2);
    const uint32_t uidOfA = signalling_uid(sessions[0]);
    ASSERT_NE(uidOfA, 0u);
    ASSERT_NE(signalling_uid(sessions[1]), 0u);

    // A shares its whole screen: B's conference receives it.
    ASSERT_TRUE(choose_camera(screen_name, *runs[0], places.video.center(), screenChoice));
    EXPECT_TRUE(
        VLTest::wait_until([&] { return logged(*runs[1], firstPicture.arg(uidOfA)); }, 30000))
        << "B does not see A's screen";

    // B leaves through its front-end: the board window goes, the login stays.
    const auto board_gone = [&](int i) {
        return VLTest::wait_until(
            [&] {
                return run_tool(screen_name, "xdotool",
                                {"search", "--all", "--onlyvisible", "--pid",
                                 QString::number(runs[i]->pid()), "--name", "\\["})
                    .isEmpty();
            },
            30000);
    };
    // B presses the button that brings the board back: it shows, the front-end is told of the
    // entry, and B's conference receives A's screen again.
    const auto enter_again_and_see_a = [&](int i, const QString& button) {
        const int seen = logged_count(*runs[i], firstPicture.arg(uidOfA));
        const auto entries = [&] {
            return QString::fromStdString(runs[i]->out()).count("front-end: in the board");
        };
        const int entered = entries();
        press(i, button);
        EXPECT_FALSE(place_board_window(screen_name, *runs[i], i * kSecondWindowLeft).isNull())
            << button.toStdString() << "\n"
            << runs[i]->out();
        EXPECT_TRUE(VLTest::wait_until([&] { return entries() > entered; }, 30000))
            << button.toStdString() << "\n"
            << runs[i]->out();
        EXPECT_TRUE(VLTest::wait_until(
            [&] { return logged_count(*runs[i], firstPicture.arg(uidOfA)) > seen; }, 30000))
            << accounts[i].toStdString() << " does not see A's screen after "
            << button.toStdString();
    };
    press(1, "leave");
    ASSERT_TRUE(board_gone(1)) << "B's board stays after leave";
    EXPECT_TRUE(VLTest::wait_until([&] {
        return VLTest::front_end_told(*runs[1], "left the board");
    })) << runs[1]->out();
    enter_again_and_see_a(1, "enter board");

    // B leaves and logs in anew: a new session, which the conference follows.
    press(1, "leave");
    ASSERT_TRUE(board_gone(1)) << runs[1]->out();
    enter_again_and_see_a(1, "login");
    const QStringList renewed = sessions_besides(service, sessions);
    ASSERT_EQ(renewed.size(), 1) << "B's new session";
    EXPECT_NE(signalling_uid(renewed[0]), 0u) << "B's new session is not in the signalling";
    sessions << renewed;

    // C joins late and sees A's screen as well.
    start(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(
        VLTest::wait_until([&] { return logged(*runs[2], firstPicture.arg(uidOfA)); }, 30000))
        << "C does not see A's screen";
    capture_screen(screen_name, runs[0]->work_dir())
        .save(screenshot("two_programs_shared_screen.png"));

    // Every program quits through its front-end, A (still sharing) first.
    for (int i = 0; i < 3; ++i) {
        press(i, "quit");
        EXPECT_EQ(runs[i]->wait(90000), 0) << accounts[i].toStdString() << "\n" << runs[i]->err();
        const QString errors = QString::fromStdString(runs[i]->err());
        EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("runtime error"))
            << accounts[i].toStdString() << "\n"
            << runs[i]->err();
    }
}

}  // namespace
