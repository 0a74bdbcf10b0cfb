#include "util/image_helpers.h"

#include "io/velorin_file_interface.h"
#include "platform/screen.h"
#include "render/media/image_size_probe.h"
#include "util/file_writes.h"

#include <QBitmap>
#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace mardusk::velorin::util {

namespace {

// The widest a text block's picture grows before its lines wrap.
constexpr int kMaxTextBlockWidth = 823;

// The rounded rectangle over the whole area, with the unrounded corners filled back in.
QPainterPath rounded_shape(const QSize& size, qreal rx, qreal ry, int r, bool top_left,
                           bool top_right, bool bottom_left, bool bottom_right) {
    const QRectF whole(QPointF(0, 0), size);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(whole, rx, ry);
    if (!top_left) path.addRect(0, 0, r, r);
    if (!top_right) path.addRect(size.width() - r, 0, r, r);
    if (!bottom_left) path.addRect(0, size.height() - r, r, r);
    if (!bottom_right) path.addRect(size.width() - r, size.height() - r, r, r);
    return path;
}

QImage filled_image(const QImage& src, const QPainterPath& shape) {
    QImage image(src.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(src));
    painter.drawPath(shape);
    return image;
}

QPixmap masked_pixmap(const QPixmap& src, const QPainterPath& shape) {
    QBitmap mask(src.size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawPath(shape);
    painter.end();
    QPixmap result = src;
    result.setMask(mask);
    return result;
}

}  // namespace

QImage make_round_image(const QImage& src) {
    const QSize size = src.size();
    return filled_image(src, rounded_shape(size, size.width() / 2.0, size.height() / 2.0, 0, true,
                                           true, true, true));
}

QImage make_rounded_image(const QImage& src, int r, bool round_top_left, bool round_top_right,
                          bool round_bottom_left, bool round_bottom_right) {
    return filled_image(src, rounded_shape(src.size(), r, r, r, round_top_left, round_top_right,
                                           round_bottom_left, round_bottom_right));
}

QPixmap make_round_pixmap(const QPixmap& src) {
    const QSize size = src.size();
    return masked_pixmap(src, rounded_shape(size, size.width() / 2.0, size.height() / 2.0, 0, true,
                                            true, true, true));
}

QPixmap make_rounded_pixmap(const QPixmap& src, int r, bool round_top_left, bool round_top_right,
                            bool round_bottom_left, bool round_bottom_right) {
    return masked_pixmap(src, rounded_shape(src.size(), r, r, r, round_top_left, round_top_right,
                                            round_bottom_left, round_bottom_right));
}

namespace {

// The size a picture takes with neither side above max_edge, its longer side made max_edge.
QSize fitted_size(const QSize& size, int max_edge) {
    if (max_edge >= size.width() && max_edge >= size.height()) return size;
    const double factor = double(max_edge) / std::max(size.width(), size.height());
    return QSize(std::max(1, qRound(size.width() * factor)),
                 std::max(1, qRound(size.height() * factor)));
}

// Decoded only when its size, read from the header, is one the board takes; a larger picture
// is decoded at the size it is kept, so that a small file of huge dimensions never holds more
// memory than that.
QImage read_bounded_picture(QImageReader& reader, int max_edge, QString* error) {
    const QSize size = reader.size();
    if (!VLRender::Media::isAcceptablePictureSize(size.width(), size.height())) {
        if (error) *error = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        return QImage();
    }
    const QSize kept = fitted_size(size, max_edge);
    if (kept != size) reader.setScaledSize(kept);
    QImage image = reader.read();
    if (image.isNull() && error) *error = reader.errorString();
    // A handler that cannot decode smaller hands the whole picture.
    if (!image.isNull() && image.size() != kept)
        image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

// Written beside the target and renamed over it: a kill leaves the old picture or the new.
bool write_picture(const QImage& image, const QString& target, const QByteArray& format,
                   QString* error) {
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    if (!writer.write(image) || !write_file_atomically(target, encoded.data())) {
        if (error) *error = writer.errorString();
        return false;
    }
    return true;
}

}  // namespace

QImage read_bounded_picture(const QString& path, int max_edge, QString* error) {
    QImageReader reader(path);
    return read_bounded_picture(reader, max_edge, error);
}

bool downscale_image_file(const QString& path, int max_edge, QString* error) {
    QImageReader reader(path);
    const QByteArray format = reader.format();
    const QSize stored = reader.size();
    const QImage image = read_bounded_picture(reader, max_edge, error);
    if (image.isNull()) return false;
    return image.size() == stored || write_picture(image, path, format, error);
}

bool save_picture_as_png(const QString& source, const QString& target, int max_edge,
                         QString* error) {
    const QImage image = read_bounded_picture(source, max_edge, error);
    return !image.isNull() && write_picture(image, target, "PNG", error);
}

QPixmap render_text_block_pixmap(const QString& path, const QString& text, int pixel_size,
                                 const QString& text_color, const QString& background_color) {
    // Other participants' blocks decide the size: a picture beyond the largest one this side
    // would ever decode is not allocated.
    if (pixel_size <= 0 || pixel_size > VLRender::Media::kMaxPictureSide ||
        text.size() > kMaxTextBlockChars)
        return QPixmap();
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixel_size);
    const QFontMetricsF metrics(font);
    const float scale = screen_scale_x();

    int width = 0;
    for (const QString& line : text.split('\n')) {
        const int line_width = static_cast<int>(metrics.horizontalAdvance(line));
        if (line_width > kMaxTextBlockWidth) {
            width = kMaxTextBlockWidth;
            break;
        }
        if (line_width > width) width = static_cast<int>(line_width * scale);
    }

    // The picture is as wide as the layout, so that a block of long lines is exactly the
    // widest size; the text's wrapped height decides its height.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 0), Qt::TextWordWrap, text);
    if (bounds.height() > VLRender::Media::kMaxPictureSide) return QPixmap();
    QPixmap pixmap(width, static_cast<int>(bounds.height()));
    pixmap.fill(QColor(background_color));
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(QColor(text_color));
    painter.drawText(QRectF(0, 0, width, bounds.height()), Qt::AlignLeft | Qt::TextWordWrap, text);
    painter.end();
    if (pixmap.save(path, "PNG")) VLIO::VelorinFileInterface::textPictureWritten();
    return pixmap;
}

QPixmap render_refused_text_block_pixmap(const QString& path, const QString& background_color) {
    constexpr int kWidth = 160;
    constexpr int kHeight = 60;
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(QColor(background_color));
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0xc0, 0x30, 0x30), 3));
    const QRect frame(2, 2, kWidth - 4, kHeight - 4);
    painter.drawRect(frame);
    painter.drawLine(frame.topLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomLeft());
    painter.end();
    if (pixmap.save(path, "PNG")) VLIO::VelorinFileInterface::textPictureWritten();
    return pixmap;
}

}  // namespace mardusk::velorin::util
