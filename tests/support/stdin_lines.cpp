/*
 * Reads stdin in chunks and splits them into lines, carrying an unfinished tail in the caller's
 * buffer to the next call.
 */
#include "support/stdin_lines.h"

#include <poll.h>
#include <unistd.h>

namespace VLTest {

bool readStdinLines(std::string& pending, std::vector<std::string>& lines, int timeoutMs) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // A timeout also returns true, so true does not promise new lines.
    if (poll(&in, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    const ssize_t size = read(STDIN_FILENO, buffer, sizeof buffer);
    if (size <= 0) return false;
    pending.append(buffer, static_cast<size_t>(size));
    takeCompleteLines(pending, lines);
    return true;
}

void takeCompleteLines(std::string& pending, std::vector<std::string>& lines) {
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
}

}  // namespace VLTest
