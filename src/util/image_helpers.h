#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace mardusk::velorin::util {

// The ellipse inscribed in the image, filled with it, on transparency: a round head picture.
QImage make_round_image(const QImage& src);
// A rounded rectangle of radius r filled with the image; a corner whose flag is false stays
// square.
QImage make_rounded_image(const QImage& src, int r, bool round_top_left, bool round_top_right,
                          bool round_bottom_left, bool round_bottom_right);
// The same shapes as a mask on a copy of the pixmap.
QPixmap make_round_pixmap(const QPixmap& src);
QPixmap make_rounded_pixmap(const QPixmap& src, int r, bool round_top_left, bool round_top_right,
                            bool round_bottom_left, bool round_bottom_right);

// Pictures are refused, before decoding, when their header declares a size the board does not
// take (VLRender::Media::isAcceptablePictureSize), and are decoded at the size they are kept:
// the smaller one is never made from the whole picture in memory.

// Shrinks the picture file, keeping its proportions, so that neither side exceeds max_edge: the
// smaller picture replaces the file whole. A picture that fits is left untouched. False, with
// the reason, when the picture does not decode whole or the smaller one cannot be saved.
bool downscale_image_file(const QString& path, int max_edge, QString* error = nullptr);
// The same picture, shrunk likewise, written whole to target as PNG; source stays.
bool save_picture_as_png(const QString& source, const QString& target, int max_edge,
                         QString* error = nullptr);
// The decoded picture, shrunk likewise, or a null one, with the reason, when it is refused or
// does not decode whole.
QImage read_bounded_picture(const QString& path, int max_edge, QString* error = nullptr);

// Far more than a block on a board page shows; laying out a longer text (a participant's block
// of megabytes) would hold the GUI thread for seconds.
constexpr int kMaxTextBlockChars = 10000;

// Draws the text block's lines (word-wrapped at most 823 px wide) on its background colour and
// saves the picture as PNG to path. A null pixmap, and no file, for a block too large to draw or
// of more than kMaxTextBlockChars characters.
QPixmap render_text_block_pixmap(const QString& path, const QString& text, int pixel_size,
                                 const QString& text_color, const QString& background_color);
// The picture of a block that was refused, saved as PNG to path in its place: a crossed frame on
// the block's background colour, of a fixed size.
QPixmap render_refused_text_block_pixmap(const QString& path, const QString& background_color);

}  // namespace mardusk::velorin::util
