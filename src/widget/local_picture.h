#pragma once

#include "service/whiteboardsvc.h"

#include <QRect>
#include <QString>

namespace mardusk::velorin::widget {

// Where a picked, pasted or cut-out picture lands on the board.
inline const QRect kLocalPictureRect(0, 0, 500, 350);

// Puts the local picture on the board under a fresh resource id, named by its MD5; returns the id.
// The file is read away from the GUI thread: done hears whether it went in, or why not (the
// user is told through the board's insert_refused).
QString insert_local_picture(service::whiteboardsvc* board, const QString& path,
                             const QRect& rect = kLocalPictureRect,
                             service::whiteboardsvc::insert_done done = {});
// The same for a local document.
QString insert_local_document(service::whiteboardsvc* board, const QString& path,
                              const QRect& rect = kLocalPictureRect);

}  // namespace mardusk::velorin::widget
