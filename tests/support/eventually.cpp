#include "support/eventually.h"

#include <chrono>
#include <thread>

namespace VLTest {

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace VLTest
