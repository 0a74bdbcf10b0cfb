#include "support/leak_check.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELORIN_LEAK_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELORIN_LEAK_SANITIZER 1
#endif

#ifdef VELORIN_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>

#include <chrono>
#include <thread>
#endif

namespace VLTest {

bool leaksFound() {
#ifdef VELORIN_LEAK_SANITIZER
    // Other threads work on meanwhile: a block that one of them holds only in a register as it
    // hands it on, or that a thread on its way out still owns, reads as lost for that moment. A
    // leak stays lost, so it counts only when a second look a moment later finds one too.
    if (__lsan_do_recoverable_leak_check() == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

}  // namespace VLTest
