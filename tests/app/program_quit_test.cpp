#include "app/app_fixture.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// The conference starts only with a media application id of the right form.
constexpr char kMediaAppId[] = "0123456789abcdef0123456789abcdef";

// A whole program quits through its front-end at moments of a board's opening: as the entry is
// asked for, while its window is still being made, while its conference starts (its requests on
// their way, the engine joining), and right after the board's first frame reached the screen.
// Each ends: exit code 0, and nothing found by the sanitizers on the way out. The times say when
// the front-end quits, not how long anything may take.
TEST(ProgramQuit, EndsCleanlyAtAnyMomentOfABoardsOpening) {
    VLTest::PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    VLTest::StandIn service;
    // A conference begun before the quit still waits for its channel key when the quit comes.
    service.overrideHttp("/MeetingServer/user/createChannelKey", std::nullopt, 2000);
    VLTest::TempDir cues;
    const QString firstFrameCue = QString::fromStdString(cues.file("first_frame"));
    const QString quit = R"({"send": {"method": "quit"}})";
    const auto after = [&](int ms) { return QString(R"({"sleep": %1})").arg(ms) + "\n" + quit; };
    const struct {
        const char* moment;
        QString steps;  // the front-end's, right after it asked for the entry
        bool cuedByFirstFrame;
    } rows[] = {
        {"at the entry", quit, false},
        {"150 ms after the entry", after(150), false},
        {"0.8 s after the entry", after(800), false},
        {"1.3 s after the entry", after(1300), false},
        {"right after the board's first frame",
         QString(R"({"await_file": "%1", "within": 120000})").arg(firstFrameCue) + "\n" + quit,
         true},
    };
    int row = 0;
    for (const auto& r : rows) {
        ++row;
        VLTest::ProgramSetup setup;
        setup.settings = {{"verbosity", true}, {"videoAppId", kMediaAppId}};
        setup.awaitEntry = false;
        setup.afterEntering = r.steps;
        const auto run =
            VLTest::start_program(service, display.name(), QString("quitter-%1").arg(row),
                                  QString("quit-board-%1").arg(row), setup);
        if (r.cuedByFirstFrame) {
            const bool shown = VLTest::wait_until(
                [&] { return VLTest::logged(*run, "board's first frame on the screen"); }, 120000);
            EXPECT_TRUE(shown) << r.moment << "\n" << run->out() << run->err();
            VLTest::writeFile(firstFrameCue.toStdString(), "");
        }
        // Generous: a hang fails, however loaded the machine.
        EXPECT_EQ(run->wait(120000), 0) << r.moment << "\n" << run->out() << run->err();
        const QString errors = QString::fromStdString(run->err());
        EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("runtime error"))
            << r.moment << "\n"
            << run->err();
    }
}

}  // namespace
