#pragma once

#include <QString>

namespace mardusk::velorin::util {

// Where a dialog that opens a file starts: in the folder of the file the user picked last, or
// else in the user's Documents folder (the home folder where there is none), never at "/".
QString open_dialog_folder();
// Remembers the folder of a file the user picked in such a dialog.
void remember_picked_file(const QString& path);

}  // namespace mardusk::velorin::util
