#pragma once

#include <QByteArray>
#include <QString>

namespace mardusk::velorin::service {

// A local file made ready for the board, away from the GUI thread: only a regular file within the
// size limit is taken (a FIFO would block its reader for ever, a file of gigabytes would hold the
// user for minutes); it is copied into the cache under its checksum and, when it is a picture,
// decoded and shrunk into a new file that replaces the copy, so that a kill never leaves a part
// of a file under a cache name.
struct prepared_file {
    // The user's reason, in the program's language; empty when the file is ready.
    QString refusal;
    // The cache copy (native separators) and its MD5.
    QString cached;
    QByteArray md5;
};

// Larger files are refused before anything is read; the user is told the limit.
constexpr qint64 kMaxInsertBytes = 100 * 1024 * 1024;

// name: the cache name the caller knows (the source's MD5), or empty to have it computed here.
// A picture is refused when it does not decode whole; max_edge bounds its longer edge. The cache
// folder is the caller's: finding the account's folder takes the GUI thread's services.
prepared_file prepare_local_file(const QString& path, const QString& name, bool picture,
                                 int max_edge, const QString& cache_folder);
// Whether the file's suffix names a picture format that the program decodes.
bool has_picture_suffix(const QString& path);

}  // namespace mardusk::velorin::service
