#include "support/eventually.h"

#include <chrono>
#include <thread>

namespace VLTest {

bool eventually(const std::function<bool()>& done) {
    // By the clock, not by a count of polls: a condition that is slow to ask (a stand-in's
    // records of thousands of frames) would otherwise stretch the limit to half an hour.
    const auto deadline = std::chrono::steady_clock::now() + kEventuallyLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace VLTest
