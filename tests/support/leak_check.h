#pragma once

namespace VLTest {

// Runs LeakSanitizer over the whole process now and answers whether it found memory that nothing
// reaches any more (it prints what and where). Always false in a build without it.
bool leaksFound();

}  // namespace VLTest
