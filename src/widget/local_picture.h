#pragma once

#include <QRect>
#include <QString>

namespace mardusk::velorin::service {
class whiteboardsvc;
}

namespace mardusk::velorin::widget {

// Where a picked, pasted or cut-out picture lands on the board.
inline const QRect kLocalPictureRect(0, 0, 500, 350);

// Puts the local file on the board under a fresh resource id, named by its MD5. Returns the id,
// or an empty text, logged, when the file cannot be read.
QString insert_local_picture(service::whiteboardsvc* board, const QString& path,
                             const QRect& rect = kLocalPictureRect);

}  // namespace mardusk::velorin::widget
