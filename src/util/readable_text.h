#pragma once

#include <QString>

namespace mardusk::velorin::util {

// Far more than anyone reads in a box or a label; laying out a longer text (an invitation or a
// name of a million characters) would hold the GUI thread for many seconds.
constexpr int kMaxReadableChars = 1000;

// A text from outside (the front-end, a participant, a server) as a box or a label shows it: past
// kMaxReadableChars it is cut on a character boundary and ends in "…", and the log notes what
// was shortened and its whole size.
QString readable_text(const QString& text, const char* what);

}  // namespace mardusk::velorin::util
