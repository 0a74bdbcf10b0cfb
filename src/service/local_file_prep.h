#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mardusk::velorin::service {

// A local file made ready for the board, away from the GUI thread: only a regular file within the
// size limit is taken (a FIFO would block its reader for ever, a file of gigabytes would hold the
// user for minutes); it is copied into the cache under its checksum and, when it is a picture,
// decoded and shrunk into a new file that replaces the copy, so that a kill never leaves a part
// of a file under a cache name.
// Why a local file the user chose was not put on the board.
enum class insert_refusal {
    unreadable,
    not_a_regular_file,
    too_large,
    not_cached,
    not_a_picture,
    not_a_pdf,
    password_protected,
    office_document,
    unsupported_kind,
};
// The reason in the user's words.
QString refusal_text(insert_refusal why);

struct prepared_file {
    // Why the file is not ready, and the details for the log; no refusal when it is ready.
    std::optional<insert_refusal> refusal;
    QString detail;
    // The cache copy (native separators) and its MD5.
    QString cached;
    QByteArray md5;
};

// Larger files are refused before anything is read; the user is told the limit.
constexpr qint64 kMaxInsertBytes = 100 * 1024 * 1024;

// name: the cache name the caller knows (the source's MD5), or empty to have it computed here.
// The file is taken for what its content is: a picture that decodes whole (max_edge bounds its
// longer edge; a format the board does not decode, a BMP, is cached as PNG) or, unless only a
// picture will do, a PDF that opens without a password. It is cached under the suffix of what it
// is, whatever its name says: the board types a resource by its suffix, for every participant.
// A refused file leaves no copy behind. The cache folder is the caller's: finding the account's
// folder takes the GUI thread's services.
prepared_file prepare_local_file(const QString& path, const QString& name, bool picture_only,
                                 int max_edge, const QString& cache_folder);

}  // namespace mardusk::velorin::service
