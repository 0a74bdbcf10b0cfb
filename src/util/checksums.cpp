/*
 * Computes MD5 digests as hex text; a file goes through the same device reader as an open device,
 * so it is hashed in pieces.
 */
#include "util/checksums.h"

#include <QCryptographicHash>
#include <QFile>

namespace mardusk::velorin::util {

QByteArray file_md5_hex(const QString& path) {
    QFile file(path);
    // Callers catch const char*, not std::exception.
    if (!file.open(QIODevice::ReadOnly)) throw file.exists() ? "file exists" : "file not exists";
    return device_md5_hex(&file);
}

QByteArray string_md5_hex(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
}

QByteArray device_md5_hex(QIODevice* device) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(device);
    return hash.result().toHex();
}

}  // namespace mardusk::velorin::util
