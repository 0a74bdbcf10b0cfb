/*
 * Lists folders of /proc to count or describe what the process holds. Both public functions go
 * through one directory walk that passes each entry name to a callback.
 */
#include "support/process_entries.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

namespace VLTest {
namespace {

void forEachEntry(const char* folder, const std::function<void(const std::string&)>& visit) {
    DIR* listing = opendir(folder);
    // A folder that cannot be opened counts as empty, not as an error.
    if (!listing) return;
    while (const dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') visit(entry->d_name);
    closedir(listing);
}

}  // namespace

int entriesOf(const char* folder) {
    int count = 0;
    // For /proc/self/fd the walk's own open descriptor is included, so compare counts with each
    // other instead of with an absolute number.
    forEachEntry(folder, [&count](const std::string&) { ++count; });
    return count;
}

std::string heldResources() {
    std::vector<std::string> lines;
    forEachEntry("/proc/self/fd", [&lines](const std::string& name) {
        char target[512];
        const std::string path = "/proc/self/fd/" + name;
        // readlink adds no terminator and returns -1 on failure, so the text is built from the
        // length, or left empty.
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        lines.push_back("descriptor " + std::string(target, length > 0 ? length : 0));
    });
    forEachEntry("/proc/self/task", [&lines](const std::string& name) {
        std::ifstream comm("/proc/self/task/" + name + "/comm");
        std::string threadName;
        std::getline(comm, threadName);
        lines.push_back("thread " + threadName);
    });
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace VLTest
