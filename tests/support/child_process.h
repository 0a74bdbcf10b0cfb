#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace VLTest {

// A helper program in a process of its own, talked to line by line: its stdin is ours to write,
// its stdout (and stderr, unless it goes to a file) is read as one stream of lines.
class ChildProcess {
public:
    // The program's path, its arguments, and where its stderr goes ("": into stdout).
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& stderrPath = "");
    ~ChildProcess() { finish(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return m_pid > 0; }
    // False when the process no longer reads.
    bool writeLine(const std::string& line);

    // Waits until a line satisfies the condition, of those from the index `from` on (what was said
    // before a step is no answer to it); false at the limit or the output's end.
    template <class Condition>
    bool waitForLine(Condition condition,
                     std::chrono::milliseconds limit = std::chrono::seconds(60), size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        size_t checked = from;
        while (true) {
            for (; checked < m_lines.size(); ++checked)
                if (condition(m_lines[checked])) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
        }
    }
    bool waitForText(const std::string& line) {
        return waitForLine([&](const std::string& candidate) { return candidate == line; });
    }
    // The next line not yet taken; false at the limit or the output's end.
    bool nextLine(std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(60));

    // Closes its stdin, reads the rest of its output and returns its exit status.
    int finish();

    const std::vector<std::string>& lines() const { return m_lines; }
    const std::string& output() const { return m_output; }

private:
    // False when the output ended or nothing came in time.
    bool readSome(int timeoutMs);

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    size_t m_taken = 0;
    std::string m_output;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

}  // namespace VLTest
