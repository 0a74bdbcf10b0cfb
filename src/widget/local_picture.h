#pragma once

#include "service/whiteboardsvc.h"

#include <QRect>
#include <QString>

namespace mardusk::velorin::widget {

// Where a picked, pasted or cut-out picture lands on the board.
inline const QRect kLocalPictureRect(0, 0, 500, 350);

// Puts the local file on the board under a fresh resource id, named by its MD5; returns the id.
// The file is read away from the GUI thread: done hears whether it went in, or why not.
QString insert_local_picture(service::whiteboardsvc* board, const QString& path,
                             const QRect& rect = kLocalPictureRect,
                             service::whiteboardsvc::insert_done done = {});

}  // namespace mardusk::velorin::widget
