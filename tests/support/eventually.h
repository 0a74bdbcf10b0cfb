#pragma once

#include <functional>

namespace VLTest {

// Polls until the condition holds, for work finishing on another thread; false after a limit
// generous enough for a loaded machine.
bool eventually(const std::function<bool()>& done);

}  // namespace VLTest
