#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace mardusk::velorin::util {

// Pictures that other participants and servers name (head pictures) are bounded before they cost
// anything: the body is read up to kMaxPictureBytes, the size is read from the picture's header
// and a picture of more than kMaxPicturePixels is refused before a pixel is allocated, and the
// picture is decoded at the size it is shown, so that a small file of huge dimensions holds no
// more memory than a thumbnail.

// Far above a head picture; a camera photo of a few megabytes still fits.
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
// 8 megapixels: 32 MB while decoding, at most.
constexpr qint64 kMaxPicturePixels = 8 * 1000 * 1000;

// At most as large as `shown` (its proportions kept); null when refused or not a picture.
QImage decode_picture(const QByteArray& bytes, const QSize& shown);
QImage load_picture(const QString& path, const QSize& shown);

}  // namespace mardusk::velorin::util
