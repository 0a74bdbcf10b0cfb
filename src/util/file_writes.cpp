#include "util/file_writes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mardusk::velorin::util {

namespace {

// Copies go through memory in pieces of this size.
constexpr qint64 kCopyChunk = 1 << 20;

}  // namespace

bool is_symbolic_link(const QString& path) {
    return QFileInfo(path).isSymLink();
}

bool write_file_atomically(const QString& path, const QByteArray& content,
                           QFileDevice::Permissions permissions, QString* error) {
    auto failed = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (is_symbolic_link(path)) return failed(QStringLiteral("a symbolic link"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
    // A file left unfinished is discarded with the temporary file.
    if (permissions != QFileDevice::Permissions() && !file.setPermissions(permissions))
        return failed(file.errorString());
    file.write(content);
    return file.commit() || failed(file.errorString());
}

bool copy_file_atomically(const QString& source, const QString& target) {
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) return false;
    QSaveFile to(target);
    if (!to.open(QIODevice::WriteOnly)) return false;
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(kCopyChunk);
        // An unfinished copy is discarded with the temporary file.
        if (chunk.isEmpty() || to.write(chunk) != chunk.size()) return false;
    }
    return to.commit();
}

}  // namespace mardusk::velorin::util
