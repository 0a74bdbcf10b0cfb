#include "support/tests_finished.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
#define VELORIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELORIN_THREAD_SANITIZER 1
#endif
#endif

namespace VLTest {

int testsFinished(int result) {
#ifdef VELORIN_THREAD_SANITIZER
    // ThreadSanitizer's runtime now and then faults in the loader while libraries unload at exit,
    // after every test passed. A race ends the run where it happens (halt_on_error), so the
    // teardown has nothing left to check: it is skipped.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
    return result;
}

}  // namespace VLTest
