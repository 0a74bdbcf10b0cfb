#pragma once

#include <chrono>
#include <functional>

namespace VLTest {

// Many times what the work polled for takes on a loaded two-core machine.
constexpr std::chrono::seconds kEventuallyLimit{60};

// Polls until the condition holds, for work finishing on another thread; false after the limit.
bool eventually(const std::function<bool()>& done);

}  // namespace VLTest
