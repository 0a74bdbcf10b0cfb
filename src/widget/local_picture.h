#pragma once

#include <QRect>
#include <QString>

namespace mardusk::velorin::service {
class whiteboardsvc;
}

namespace mardusk::velorin::widget {

// Where a picked, pasted or cut-out picture lands on the board.
inline const QRect kLocalPictureRect(0, 0, 500, 350);

// Puts the local picture on the board under a fresh resource id, named by its MD5. Returns the
// id, or an empty text when the file cannot be read (refused through the board).
QString insert_local_picture(service::whiteboardsvc* board, const QString& path,
                             const QRect& rect = kLocalPictureRect);
// The same for a local document.
QString insert_local_document(service::whiteboardsvc* board, const QString& path,
                              const QRect& rect = kLocalPictureRect);

}  // namespace mardusk::velorin::widget
