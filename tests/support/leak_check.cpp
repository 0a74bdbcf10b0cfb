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
#endif

namespace VLTest {

bool leaksFound() {
#ifdef VELORIN_LEAK_SANITIZER
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

}  // namespace VLTest
