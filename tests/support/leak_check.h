#pragma once

namespace VLTest {

// Runs LeakSanitizer over the whole process now and answers whether memory that nothing reaches
// any more is still lost a moment later (it prints what and where). Always false in a build
// without it.
bool leaksFound();

}  // namespace VLTest
