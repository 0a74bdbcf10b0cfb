#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace VLTest {

// What running a piece of code once cost: its wall time, and the most heap the whole process
// held at once meanwhile over what it held before. The heap is counted through the sanitizer
// allocator's hooks (every tree that runs the tests has one); without one it is not measured.
struct RunCost {
    std::chrono::milliseconds time{0};
    size_t heap = 0;
    bool heapMeasured = false;
};

RunCost costOf(const std::function<void()>& run);

}  // namespace VLTest
