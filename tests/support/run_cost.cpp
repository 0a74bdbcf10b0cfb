#include "support/run_cost.h"

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

// From the sanitizer runtimes; absent (null) in a build without one.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                              void (*)(const volatile void*)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void*) __attribute__((weak));
}

namespace VLTest {
namespace {

// Bytes allocated since the hooks went in (negative after freeing older blocks), and the peak.
std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};

// The threads counted while a run measures only some. The hooks never allocate: the names are
// copied into fixed room, and each thread remembers for which run it was found to count.
constexpr size_t kMaxNames = 4;
char g_names[kMaxNames][16];
std::atomic<size_t> g_nameCount{0};
std::atomic<bool> g_someThreads{false};
std::atomic<unsigned> g_run{0};
thread_local unsigned t_countedInRun = 0;

bool counted() {
    if (!g_someThreads.load(std::memory_order_acquire)) return true;
    const unsigned run = g_run.load(std::memory_order_relaxed);
    if (t_countedInRun == run) return true;
    // A thread is named once it has started: until it is, it is asked again.
    char name[16] = {};
    prctl(PR_GET_NAME, name);
    for (size_t i = 0; i < g_nameCount.load(std::memory_order_relaxed); ++i)
        if (std::strncmp(name, g_names[i], 15) == 0) {
            t_countedInRun = run;
            return true;
        }
    return false;
}

void countAllocation(const volatile void*, size_t size) {
    if (!counted()) return;
    const long long held = g_held += static_cast<long long>(size);
    long long peak = g_peak;
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
}

void countRelease(const volatile void* block) {
    if (!counted()) return;
    g_held -= static_cast<long long>(__sanitizer_get_allocated_size(block));
}

bool installHooks() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
        __sanitizer_install_malloc_and_free_hooks(countAllocation, countRelease) > 0;
    return installed;
}

// Counts only the calling thread and the named ones from now on, or every thread.
void countThreads(const HeapThreads& threads) {
    g_someThreads = false;
    if (!threads) return;
    const size_t count = std::min(threads->size(), kMaxNames);
    for (size_t i = 0; i < count; ++i) {
        std::memset(g_names[i], 0, sizeof g_names[i]);
        std::strncpy(g_names[i], (*threads)[i].c_str(), 15);
    }
    g_nameCount = count;
    t_countedInRun = ++g_run;
    g_someThreads.store(true, std::memory_order_release);
}

std::chrono::milliseconds threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace

RunCost costOf(const std::function<void()>& run, const HeapThreads& threads) {
    RunCost cost;
    cost.heapMeasured = installHooks();
    countThreads(threads);
    const long long start = g_held;
    g_peak = start;
    const auto began = std::chrono::steady_clock::now();
    const auto cpuBefore = threadCpuTime();
    run();
    cost.cpu = threadCpuTime() - cpuBefore;
    cost.time = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    if (cost.heapMeasured) cost.heap = static_cast<size_t>(std::max(0LL, g_peak.load() - start));
    g_someThreads = false;
    return cost;
}

}  // namespace VLTest
