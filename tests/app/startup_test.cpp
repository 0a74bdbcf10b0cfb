/*
 * Runs the real program as a child process and judges it by exit code, error output and the status
 * file in its work directory. A test prepares a run first, with status, configuration and
 * environment, and only then starts it. The status file links one run to the next: a start reads
 * what an earlier one left and may kill the process named there. Further tests call the process
 * helpers directly, and the last one plays a whole session from a script.
 */
#include "app/app_fixture.h"
#include "app/program_run.h"

#include "platform/process.h"
#include "support/source_path.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <algorithm>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using VLTest::HostLinkClient;
using VLTest::ProgramRun;

TEST(ProgramStartup, ServesTheFrontEndAndQuitsCleanly) {
    ProgramRun run;
    run.start();
    ASSERT_TRUE(run.wait_alive()) << run.err();
    HostLinkClient front_end(run.port());
    ASSERT_TRUE(front_end.connected());
    front_end.send({{"method", "quit"}});
    EXPECT_EQ(run.wait(), 0) << run.err();
    // A clean quit removes the status file, so one that remains tells of a run that ended
    // otherwise.
    EXPECT_FALSE(QFile::exists(run.work_dir() + "status"));
}

// Each case puts one obstacle in the way before the start. The status of an earlier run must
// survive the failure unchanged.
TEST(ProgramStartup, FatalErrorsGoToStderrWithExitCode1AndLeaveTheStatus) {
    const struct {
        const char* name;
        std::function<void(ProgramRun&, QTcpServer&)> prepare;
        const char* message;
    } cases[] = {
        {"port taken",
         [](ProgramRun& run, QTcpServer& holder) {
             // The holder listens before the program starts and lives until the end of the loop's
             // round, so the port stays taken.
             holder.listen(QHostAddress::LocalHost, run.port());
         },
         "应用初始化失败 (端口已占用)"},
        {"no front-end", [](ProgramRun& run, QTcpServer&) { run.remove_front_end(); },
         "应用初始化失败 (子组件丢失)"},
        {"logs unwritable",
         [](ProgramRun& run, QTcpServer&) {
             QDir(run.home()).mkpath("Documents/velorin");
             // A plain file stands where the logs folder belongs, so no log can be opened beneath
             // it.
             VLTest::writeFile((run.home() + "Documents/velorin/logs").toStdString(), "a file");
         },
         "应用初始化失败 (无法打开日志文件)"},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        QTcpServer holder;
        c.prepare(run, holder);
        const QJsonObject earlier{{"alive", true}, {"pid", 1}};
        run.write_status(earlier);
        const QString before = run.status_text();
        // No screen: no message box waits for a click.
        run.set_env("QT_QPA_PLATFORM", "offscreen");
        run.start();
        EXPECT_EQ(run.wait(), 1) << c.name;
        // The last line: Qt may warn about the environment before.
        const std::string err = run.err();
        const std::string last = std::string(c.message) + "\n";
        EXPECT_TRUE(err.size() >= last.size() &&
                    err.compare(err.size() - last.size(), last.size(), last) == 0)
            << c.name << ": " << err;
        // The same text as before shows that the failed start neither wrote a status of its own
        // nor removed the old one.
        EXPECT_EQ(run.status_text(), before) << c.name;
    }
}

// The status names a running copy of this program that is marked as not alive, and both facts
// together let the new start kill it.
TEST(ProgramStartup, StaleRunOfThisProgramIsKilledThenTheStartWaits) {
    ProgramRun stale;
    stale.start();
    ASSERT_TRUE(stale.wait_alive()) << stale.err();

    ProgramRun next;
    next.write_status({{"pid", stale.pid()}, {"alive", false}});
    QElapsedTimer clock;
    clock.start();
    next.start();
    // A process ended by a signal is reported as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(stale.wait(10000), 128 + SIGKILL);
    ASSERT_TRUE(next.wait_alive()) << next.err();
    // The clock runs from before the start, so two seconds or more until the program is alive show
    // the pause after the kill.
    EXPECT_GE(clock.elapsed(), 2000);
}

// The sleeper is another program, so it is spared whatever the alive flag says, even when it is
// missing. The number 1e300 fits no process id and must not stop the start either.
TEST(ProgramStartup, StatusNamingAnythingElseSparesIt) {
    VLTest::SpawnedProcess sleeper({"/bin/sleep", "100"});
    const QJsonObject cases[] = {
        {{"pid", sleeper.pid()}, {"alive", false}},
        {{"pid", sleeper.pid()}, {"alive", true}},
        {{"pid", sleeper.pid()}},
        {{"pid", 1e300}, {"alive", false}},
    };
    for (const QJsonObject& status : cases) {
        ProgramRun run;
        run.write_status(status);
        run.start();
        EXPECT_TRUE(run.wait_alive())
            << QJsonDocument(status).toJson().toStdString() << run.status_text().toStdString()
            << "exit status (-1 while running): " << run.wait(0) << "\n"
            << run.err();
        EXPECT_TRUE(sleeper.running());
    }
}

// For the system's kill(), 0 means the caller's whole process group and -1 every process it may
// signal, so the helper must not pass these on. The sleeper is spared although its id is valid,
// because it runs another program.
TEST(KillProcessByPid, SparesInitNothingAndItself) {
    VLTest::SpawnedProcess sleeper({"/bin/sleep", "100"});
    for (const qint64 pid :
         {qint64(0), qint64(1), qint64(getpid()), qint64(sleeper.pid()), qint64(-1)})
        mardusk::velorin::util::kill_process_by_pid(pid);
    EXPECT_TRUE(sleeper.running());
    // Signal 0 delivers nothing; success means that process 1 exists and that this user may signal
    // it.
    EXPECT_EQ(kill(1, 0), 0);
}

// A copy of sleep under a name of its own, so that nothing else of this user is touched; the
// same program run by another user is neither found nor ended.
TEST(ProcessesByName, OnlyThisUsersOfExactlyThatNameAreFoundAndEnded) {
    namespace util = mardusk::velorin::util;
    VLTest::TempDir dir;
    // The other user has to pass through this folder to run the copy.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // The kernel keeps 15 characters of a process name. "vlp" and a process id of up to seven
    // digits make 10, so the name is not cut.
    const QString name = QString("vlp%1").arg(getpid());
    const QString program = QString::fromStdString(dir.path()) + name;
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    // Until a new child has loaded the copy, its link still names another program.
    const auto runs = [&program](pid_t pid) {
        return QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget() == program;
    };
    // The name can be read for another user's process, where the link to its program may be
    // refused.
    const auto comm = [](pid_t pid) {
        QFile file(QString("/proc/%1/comm").arg(pid));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    };
    VLTest::SpawnedProcess first({program.toStdString(), "100"});
    VLTest::SpawnedProcess second({program.toStdString(), "100"});
    // Changing the user needs the privilege to do so. setpriv then becomes the copy under the same
    // process id, which is why its name is awaited below.
    VLTest::SpawnedProcess stranger({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups", program.toStdString(), "100"});
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return runs(first.pid()) && runs(second.pid()) && comm(stranger.pid()) == name; }));

    // With two matches the lower process id is expected, whichever of them started first.
    EXPECT_EQ(util::find_process_by_name(name), std::min(first.pid(), second.pid()));
    // A prefix, another case, an added extension and an empty name all find nothing: the match is
    // exact.
    for (const QString& other : {name.left(3), name.toUpper(), name + ".exe", QString()})
        EXPECT_EQ(util::find_process_by_name(other), -1) << qPrintable(other);
    util::kill_process_by_name(name.toUpper());
    EXPECT_TRUE(first.running());

    util::kill_process_by_name(name);
    EXPECT_EQ(first.wait(10000), 128 + SIGKILL);
    EXPECT_EQ(second.wait(10000), 128 + SIGKILL);
    EXPECT_TRUE(stranger.running());
    // The stranger still runs under this name, yet the search does not report it.
    EXPECT_EQ(util::find_process_by_name(name), -1);
}

TEST(ProgramStartup, EndToEndWithTheFrontEndInScriptMode) {
    VLTest::StandIn service;
    ProgramRun run;
    const QString server = QString("127.0.0.1:%1").arg(service.port());
    run.write_config("velorin.json",
                     QString(R"({"server": {"file": "http://%1", "sdk": "ws://%1", "sdkapi": )"
                             R"("http://%1", "biz": "http://%1"}})")
                         .arg(server));
    run.write_config("logService.json", R"({"default":{"DebugLevel":2,"OutPut":[]}})");
    for (const char* chain : {"localInputChain.json", "remoteInputChain.json"})
        run.write_config(chain, QString::fromStdString(VLTest::readFile(
                                    VLTest::sourcePath(std::string("config/") + chain))));
    // The key in Chinese checks that the text survives saving and loading unchanged.
    const QString settings = R"({"network":{"proxy":{"enabled":false}},"主题":3})";
    // The settings travel as a JSON string inside JSON, so their quotes need escaping. A document
    // holds an array or an object but no bare string, hence the array, whose brackets are then cut
    // off: ["x"] becomes "x".
    const QString script =
        QString(R"({"send": {"method": "save_global_settings", "params": %1}}
{"send": {"method": "load_global_settings"}}
{"expect": "on_global_settings_loaded", "within": 10000, "data": %1}
{"login": {"accountId": "e2e"}}
{"expect": "on_login_succeeded", "within": 40000}
{"disconnect": true}
{"connect": true}
{"send": {"method": "load_session_data"}}
{"expect": "on_session_data_loaded", "within": 10000}
{"send": {"method": "quit"}}
)")
            .arg(QString::fromUtf8(
                     QJsonDocument(QJsonArray{settings}).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1));
    VLTest::writeFile((run.work_dir() + "script.jsonl").toStdString(), script.toStdString());
    run.use_front_end(VLTest::builtProgram("web/web"));
    run.set_env("VELORIN_WEB_SCRIPT", (run.work_dir() + "script.jsonl").toStdString());
    run.set_env("VELORIN_WEB_SERVICE", "http://" + server.toStdString());
    run.start();

    EXPECT_EQ(run.wait(90000), 0) << run.out() << run.err();
    EXPECT_FALSE(QFile::exists(run.work_dir() + "status"));
    // The front-end's verdict may still be on its way when the program has ended.
    EXPECT_TRUE(VLTest::wait_until(
        [&] { return run.out().find("script passed") != std::string::npos; }, 10000))
        << run.out();
    EXPECT_EQ(run.out().find("script failed"), std::string::npos) << run.out();
    // The front-end disconnects and connects again within the script; a single registration shows
    // that the program kept its login meanwhile.
    size_t registers = 0;
    for (const auto& text : service.texts("text"))
        registers += text.find("\"register\"") != std::string::npos;
    EXPECT_EQ(registers, 1u);
}
