/*
 * Builds the cache path from the MD5 of the text, both colours and the pixel size joined, so equal
 * blocks share one file.
 */
#include "widget/text_block_file_name.h"

#include "util/app_paths.h"
#include "util/checksums.h"

namespace mardusk::velorin::widget {

QString text_block_file_name(const QString& text, const QColor& textColor,
                             const QColor& backgroundColor, int pixelSize) {
    // HexArgb keeps the alpha, so colours that differ only in opacity give different keys.
    const QString key = text + textColor.name(QColor::HexArgb) +
                        backgroundColor.name(QColor::HexArgb) + QString::number(pixelSize);
    return util::cache_dir() + QString::fromLatin1(util::string_md5_hex(key)) + ".png";
}

}  // namespace mardusk::velorin::widget
