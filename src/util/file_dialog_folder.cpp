/*
 * Keeps the last picked folder in memory for the life of the process.
 */
#include "util/file_dialog_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mardusk::velorin::util {

namespace {

QString& last_folder() {
    static QString folder;
    return folder;
}

}  // namespace

QString open_dialog_folder() {
    // Checked on each call, as the folder may be gone since the pick.
    if (!last_folder().isEmpty() && QFileInfo(last_folder()).isDir()) return last_folder();
    const QString documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    // An empty path is no directory and leads to the home folder.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void remember_picked_file(const QString& path) {
    if (!path.isEmpty()) last_folder() = QFileInfo(path).absolutePath();
}

}  // namespace mardusk::velorin::util
