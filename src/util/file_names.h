#pragma once

#include <QString>

namespace mardusk::velorin::util {

// Names that come from servers or other participants become file names only in safe forms, so
// that nothing lands outside its folder.

// The id itself when it is 1 to 64 of [A-Za-z0-9_-], else the MD5 of its UTF-8 bytes.
QString id_file_name(const QString& id);
// 32 hexadecimal digits.
bool is_md5_hex(const QString& text);
// 1 to 8 letters or digits.
bool is_plain_suffix(const QString& suffix);
// A text the user gave (a meeting subject) as one file name: every path separator and control
// character becomes "_", so that the name never reaches into a folder.
QString safe_file_name(const QString& text);

// The longest file name most file systems take, in bytes.
constexpr int kMaxFileNameBytes = 255;
// stem + tail as a name a file system takes: the stem is cut at the last character boundary
// that leaves the whole within kMaxFileNameBytes in UTF-8; the tail (" - 3.jpg") stays whole.
QString bounded_file_name(const QString& stem, const QString& tail);

}  // namespace mardusk::velorin::util
