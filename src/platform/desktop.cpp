/*
 * Hands local paths to the desktop as file URLs.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace mardusk::velorin::util {

bool open_local_file(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void open_containing_folder(const QString& path) {
    // For a symlink this is its target's folder; a missing file gives an empty path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).canonicalPath()));
}

}  // namespace mardusk::velorin::util
