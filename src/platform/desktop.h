#pragma once

#include <QString>

namespace mardusk::velorin::util {

// Opens the file with the desktop's default program; false when none took it.
bool open_local_file(const QString& path);
// Opens the folder holding the file in the desktop's file manager.
void open_containing_folder(const QString& path);

}  // namespace mardusk::velorin::util
