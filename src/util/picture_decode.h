#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

namespace mardusk::velorin::util {

// Pictures that other participants and servers name (head pictures) are bounded before they cost
// anything: the body is read up to kMaxPictureBytes, the size is read from the picture's header
// (a GIF's screen too, which its decoder fills whole) and a picture of more than
// kMaxPicturePixels is refused before a pixel is allocated, and the picture is decoded at the
// size it is shown, so that a small file of huge dimensions holds no more memory than a
// thumbnail. They are decoded one at a time on a worker of their own, never on the GUI thread.

// Far above a head picture; a camera photo of a few megabytes still fits.
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
// 8 megapixels: 32 MB while decoding, at most.
constexpr qint64 kMaxPicturePixels = 8 * 1000 * 1000;
// What the bodies waiting to be decoded may hold together; a body past it is refused.
constexpr qint64 kMaxWaitingPictureBytes = 64 * 1024 * 1024;

using picture_decoded = std::function<void(const QImage&)>;

// At most as large as `shown` (its proportions kept); null when refused or not a picture. On the
// calling thread.
QImage decode_picture(const QByteArray& bytes, const QSize& shown);
QImage load_picture(const QString& path, const QSize& shown);

// The same, decoded on the pictures' worker in the order asked; `done` runs on the GUI thread,
// unless the context is gone by then.
void decode_picture_later(QByteArray bytes, const QSize& shown, QObject* context,
                          picture_decoded done);
void load_picture_later(const QString& path, const QSize& shown, QObject* context,
                        picture_decoded done);

}  // namespace mardusk::velorin::util
