#pragma once

#include <string>

namespace VLTest {

// The entries a folder of /proc lists: the process's open descriptors ("/proc/self/fd") or its
// threads ("/proc/self/task"), to show that what a run opens it also closes.
int entriesOf(const char* folder);

// What the process holds, one line each: its descriptors' targets and its threads' names, sorted,
// for a failed check to show what was left open.
std::string heldResources();

}  // namespace VLTest
