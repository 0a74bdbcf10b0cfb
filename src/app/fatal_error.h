#pragma once

#include <QString>

namespace mardusk::velorin::app {

// A start-up failure the program cannot run past: the text goes to stderr and, when there is a
// screen to show it on, into a message box; then the process ends at once with exit code 1,
// leaving the "status" file as it was.
[[noreturn]] void fatal_error(const QString& text);

}  // namespace mardusk::velorin::app
