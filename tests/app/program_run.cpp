/*
 * Starts child processes for the tests, waits for them and makes sure none outlives its owner. A
 * ProgramRun is prepared first, with its front-end link, configuration files and extra variables,
 * and start then merges the environment and launches the program in its working folder, where
 * output and status are read back from files. SpawnedProcess launches any other command at
 * construction, in the test's unchanged environment. Both go through spawn and report an exit in
 * the same way, and both must remember that a child was reaped, since its pid may be reused
 * afterwards.
 */
#include "app/program_run.h"

#include "app/app_fixture.h"
#include "support/stand_in.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace VLTest {

namespace {

// The first argument must be a path to the executable, as posix_spawn does not search PATH. A
// non-empty workDir must end in a slash, because the file names are appended to it directly; an
// empty one leaves folder and output as the test has them.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
            const std::string& workDir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, (workDir + "out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (workDir + "err.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // These arrays only borrow the strings' characters, so both vectors of strings must stay
    // unchanged until posix_spawn returns.
    std::vector<char*> argv, envp;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

std::vector<std::string> current_environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.push_back(*entry);
    return entries;
}

}  // namespace

ProgramRun::ProgramRun() : m_port(free_port()) {
    // Under Xvfb Mesa renders with its software driver, loaded with the first window and unloaded
    // with the last GL display at exit; unloaded, what it still holds would be reported as leaked
    // from a module no suppression can name. A preloaded library is never unloaded.
    const QString driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    if (QFile::exists(driver)) set_env("LD_PRELOAD", driver.toStdString());
    QDir(work_dir()).mkpath("web");
    // The link goes inside the folder made just above, so the folder has to come first.
    use_front_end("/bin/true");
    write_config("velorin.json", R"({"verbosity": true})");
}

ProgramRun::~ProgramRun() {
    if (m_pid > 0 && !m_reaped) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

void ProgramRun::use_front_end(const std::string& program) {
    // QFile::link does not replace an existing file, so the earlier link has to go before a new
    // one is made.
    remove_front_end();
    QFile::link(QString::fromStdString(program), work_dir() + "web/web");
}

void ProgramRun::remove_front_end() {
    QFile::remove(work_dir() + "web/web");
}

void ProgramRun::write_config(const QString& name, const QString& text) {
    writeFile(m_config.file(name.toStdString()), text.toStdString());
}

void ProgramRun::write_status(const QJsonObject& status) {
    writeFile(m_work.file("status"), QJsonDocument(status).toJson().toStdString());
}

void ProgramRun::start() {
    // Later assignments win: the inherited environment first, then this run's own folders and
    // port, and last the variables given to set_env, which can therefore override any of them.
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    env.erase("XDG_CONFIG_HOME");
    env["HOME"] = m_home.path();
    env["VELORIN_CONFIG_DIR"] = m_config.path();
    env["VELORIN_HOST_LINK_PORT"] = std::to_string(m_port);
    for (const auto& [name, value] : m_env) env[name] = value;
    std::vector<std::string> flat;
    for (const auto& [name, value] : env) flat.push_back(name + "=" + value);
    m_pid = spawn({builtProgram("velorin")}, flat, m_work.path());
}

int ProgramRun::wait(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > timeoutMs) return -1;
        QThread::msleep(10);
    }
    // Tells the destructor to leave the pid alone from now on.
    m_reaped = true;
    // A child ended by SIGKILL, signal 9, gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool ProgramRun::wait_alive(int timeoutMs) const {
    // The whole object is compared, so a status with a further key, or one left by another pid,
    // does not count.
    const QJsonObject alive{{"alive", true}, {"pid", m_pid}};
    return wait_until(
        [&] { return QJsonDocument::fromJson(status_text().toUtf8()).object() == alive; },
        timeoutMs);
}

QString ProgramRun::status_text() const {
    return QString::fromStdString(readFile(m_work.file("status")));
}

SpawnedProcess::SpawnedProcess(const std::vector<std::string>& arguments)
    : m_pid(spawn(arguments, current_environment(), "")) {}

SpawnedProcess::~SpawnedProcess() {
    // A status of 0 or more means running() has already reaped the child.
    if (m_pid <= 0 || m_status >= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

bool SpawnedProcess::running() {
    // The stored status answers later calls, since a child can be waited for only once.
    if (m_status >= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == 0) return true;
    m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return false;
}

int SpawnedProcess::wait(int timeoutMs) {
    wait_until([this] { return !running(); }, timeoutMs);
    return m_status;
}

}  // namespace VLTest
