/*
 * Keeps a small JSON record on disk, which one run builds and writes and a later run reads back.
 */
#include "app/status_file.h"

#include "util/file_writes.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

namespace mardusk::velorin::app {

QJsonObject read_status_file() {
    QFile file(kStatusFileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Text that does not parse gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void write_status_file(const QJsonObject& status) {
    util::write_file_atomically(kStatusFileName,
                                QJsonDocument(status).toJson(QJsonDocument::Indented));
}

QJsonObject own_status(bool alive) {
    return {{"pid", QCoreApplication::applicationPid()}, {"alive", alive}};
}

}  // namespace mardusk::velorin::app
