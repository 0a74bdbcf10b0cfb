#pragma once

#include <string>
#include <vector>

namespace VLTest {

// A helper process's commands from its parent, one a line on stdin: appends the complete lines
// that came within the timeout (keeping a partial one in `pending`); false once stdin is closed.
bool readStdinLines(std::string& pending, std::vector<std::string>& lines, int timeoutMs);
// Moves the complete lines of what was read so far from `pending` to `lines`.
void takeCompleteLines(std::string& pending, std::vector<std::string>& lines);

}  // namespace VLTest
