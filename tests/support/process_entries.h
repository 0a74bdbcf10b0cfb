#pragma once

namespace VLTest {

// The entries a folder of /proc lists: the process's open descriptors ("/proc/self/fd") or its
// threads ("/proc/self/task"), to show that what a run opens it also closes.
int entriesOf(const char* folder);

}  // namespace VLTest
