#include "widget/local_picture.h"

#include "service/whiteboardsvc.h"

#include <QUuid>

namespace mardusk::velorin::widget {

QString insert_local_picture(service::whiteboardsvc* board, const QString& path, const QRect& rect,
                             service::whiteboardsvc::insert_done done) {
    const QString resourceId = QUuid::createUuid().toString().mid(1, 36);
    board->insert_image(resourceId, QString(), path, rect, std::move(done));
    return resourceId;
}

}  // namespace mardusk::velorin::widget
