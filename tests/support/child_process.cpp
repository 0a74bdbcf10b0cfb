/*
 * Spawns a program with pipes on its standard streams and exchanges lines with it. Output is
 * collected by readSome(), which runs only while a caller waits or finishes, and nextLine() takes
 * the collected lines by index. m_pid doubles as the state: when negative, as after a failed start
 * or a finish(), writeLine() and finish() return at once.
 */
#include "support/child_process.h"

#include "support/stdin_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VLTest {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& stderrPath) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the copies dup2 makes do not carry
    // the flag. Otherwise the child would hold the write end of its own stdin and never see it
    // end.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    if (stderrPath.empty())
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    // The parent also gives up the child's two ends: while it held the output's write end, reading
    // would never reach the end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
}

bool ChildProcess::writeLine(const std::string& line) {
    if (m_pid < 0) return false;
    // A child that has gone must not end this process by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    const std::string text = line + "\n";
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t size = ::write(m_in, text.data() + written, text.size() - written);
        if (size <= 0) return false;
        written += static_cast<size_t>(size);
    }
    return true;
}

bool ChildProcess::nextLine(std::string& line, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Lines already collected are handed out even with a limit of zero. One read may complete no
    // line, so the loop waits again for the time left.
    while (m_taken >= m_lines.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
    }
    line = m_lines[m_taken++];
    return true;
}

int ChildProcess::finish() {
    if (m_pid < 0) return -1;
    ::close(m_in);
    // Reads until the output ends or stays silent for a minute. It comes before waitpid() because
    // a child blocked on a full pipe could not exit.
    while (readSome(60000)) {
    }
    ::close(m_out);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::readSome(int timeoutMs) {
    pollfd output{m_out, POLLIN, 0};
    // poll() also wakes when the writer has hung up; read() then returns 0, reported as false.
    if (poll(&output, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t size = ::read(m_out, buffer, sizeof buffer);
    if (size <= 0) return false;
    m_output.append(buffer, static_cast<size_t>(size));
    m_pending.append(buffer, static_cast<size_t>(size));
    takeCompleteLines(m_pending, m_lines);
    return true;
}

}  // namespace VLTest
