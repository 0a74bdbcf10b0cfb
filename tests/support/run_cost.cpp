#include "support/run_cost.h"

#include <algorithm>
#include <atomic>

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

void countAllocation(const volatile void*, size_t size) {
    const long long held = g_held += static_cast<long long>(size);
    long long peak = g_peak;
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
}

void countRelease(const volatile void* block) {
    g_held -= static_cast<long long>(__sanitizer_get_allocated_size(block));
}

bool installHooks() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
        __sanitizer_install_malloc_and_free_hooks(countAllocation, countRelease) > 0;
    return installed;
}

}  // namespace

RunCost costOf(const std::function<void()>& run) {
    RunCost cost;
    cost.heapMeasured = installHooks();
    const long long start = g_held;
    g_peak = start;
    const auto began = std::chrono::steady_clock::now();
    run();
    cost.time = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    if (cost.heapMeasured) cost.heap = static_cast<size_t>(std::max(0LL, g_peak.load() - start));
    return cost;
}

}  // namespace VLTest
