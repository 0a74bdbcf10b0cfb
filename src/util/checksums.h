#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace mardusk::velorin::util {

// MD5 checksums as 32 lower-case hexadecimal digits.

// Throws a C string: "file not exists" for a missing file, "file exists" for one that cannot
// be opened.
QByteArray file_md5_hex(const QString& path);
// Of the text's UTF-8 bytes.
QByteArray string_md5_hex(const QString& text);
// Of everything the device has left to read.
QByteArray device_md5_hex(QIODevice* device);

}  // namespace mardusk::velorin::util
