#pragma once

#include <QString>

#include <string>

namespace mardusk::velorin::util {

// Every folder function creates its folder (with missing parents) on each call and returns the
// path ending in "/". Folders under the Documents folder hold the user's session and settings,
// so the application folder is readable by its owner only.
QString app_data_dir();
// The logged-in account's folder; before a login it resolves to the application folder itself.
QString user_data_dir();
// The program's "config/" folder, or the folder named by VELORIN_CONFIG_DIR.
QString config_dir();
QString logs_dir();
QString cache_dir();
QString avatar_dir();
QString download_dir();

// A path as the engine takes it: in the local 8-bit encoding of file names.
std::string local_path(const QString& path);

// The whole UTF-8 text of the file, byte for byte (line ends and a leading byte-order mark
// included), or the fallback when it cannot be opened.
QString read_text_file(const QString& path, const QString& fallback);
// Replaces the file's content with the text as a whole, line ends as given (see
// write_file_atomically); the file is readable by its owner only. False, with the reason, when it
// cannot be written or is a symbolic link: the old content then stays.
bool write_private_text_file(const QString& path, const QString& text, QString* error = nullptr);

}  // namespace mardusk::velorin::util
