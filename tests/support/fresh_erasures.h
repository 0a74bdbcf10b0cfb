#pragma once

namespace VLTest {

// Every test starts with no stroke known as erased: the board's record outlives its pages, and
// tests reuse stroke ids that earlier tests erased.
void freshErasuresPerTest();

}  // namespace VLTest
