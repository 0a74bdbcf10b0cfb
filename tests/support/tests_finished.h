#pragma once

namespace VLTest {

// What a test binary's main returns once every test ran: the runs' result.
int testsFinished(int result);

}  // namespace VLTest
