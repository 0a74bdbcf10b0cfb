#include "util/picture_decode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace mardusk::velorin::util {

namespace {

QImage decode(QIODevice* device, const QSize& shown) {
    QImageReader reader(device);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPicturePixels) return {};
    if (size.width() > shown.width() || size.height() > shown.height())
        reader.setScaledSize(size.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

}  // namespace

QImage decode_picture(const QByteArray& bytes, const QSize& shown) {
    if (bytes.size() > kMaxPictureBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, shown);
}

QImage load_picture(const QString& path, const QSize& shown) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) return {};
    return decode(&file, shown);
}

}  // namespace mardusk::velorin::util
