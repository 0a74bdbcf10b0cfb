#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace mardusk::velorin::util {

// Files are replaced whole: the content goes to a temporary file in the same folder, is synced
// and renamed over the file, so that a kill in the middle leaves the old content or the new one,
// never a part of either.

// Refuses (false) a path that is a symbolic link: the application's own files never write
// through a link that someone placed in its folders. Permissions, when given, hold from the
// first byte on. False, with the reason, when the file cannot be written; the old content then
// stays.
bool write_file_atomically(const QString& path, const QByteArray& content,
                           QFileDevice::Permissions permissions = {}, QString* error = nullptr);
// The source's bytes over the target (which may be anywhere the user chose); until the copy is
// complete the target keeps what it held.
bool copy_file_atomically(const QString& source, const QString& target);
bool is_symbolic_link(const QString& path);

}  // namespace mardusk::velorin::util
