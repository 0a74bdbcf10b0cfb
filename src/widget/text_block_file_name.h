#pragma once

#include <QColor>
#include <QString>

namespace mardusk::velorin::widget {

// The cache path of a text block's picture, named after the MD5 of its content, so that every
// participant who renders the same block writes the same file.
QString text_block_file_name(const QString& text, const QColor& textColor,
                             const QColor& backgroundColor, int pixelSize);

}  // namespace mardusk::velorin::widget
