#pragma once

namespace VLTest {

// Has the run repeat every failed check's place and message at its very end: a log cut to its
// head and tail still tells why a long run failed.
void recapFailuresAtTheEnd();

}  // namespace VLTest
