#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VLTest {

// What running a piece of code once cost: its wall time, the CPU time of the thread that ran it
// (which other programs' load on the machine hardly changes), and the most heap held at once
// meanwhile over what was held before. The heap is counted through the sanitizer allocator's
// hooks (every tree that runs the tests has one); without one it is not measured.
struct RunCost {
    std::chrono::milliseconds time{0};
    std::chrono::milliseconds cpu{0};
    size_t heap = 0;
    bool heapMeasured = false;
};

// Whose heap a run's cost counts: the whole process's (nullopt), or only what the calling thread
// and the threads of the given names (as the system shows them: at most 15 characters) allocate
// and free, which is what the code under test holds whatever else the process does meanwhile.
using HeapThreads = std::optional<std::vector<std::string>>;
// The calling thread alone.
inline const HeapThreads kCallingThread = std::vector<std::string>{};
// The calling thread and Qt's network threads, which read the replies of its requests.
inline const HeapThreads kCallerAndNetwork = std::vector<std::string>{"QNetworkAccessM"};

RunCost costOf(const std::function<void()>& run, const HeapThreads& threads = std::nullopt);

}  // namespace VLTest
