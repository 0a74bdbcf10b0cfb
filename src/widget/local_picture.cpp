/*
 * Gives a local file a new random resource id and hands both to the whiteboard service. The id
 * goes back to the caller straight away and does not tell whether the insertion succeeded; for a
 * picture, that answer comes through done.
 */
#include "widget/local_picture.h"

#include "service/whiteboardsvc.h"

#include <QUuid>

namespace mardusk::velorin::widget {

namespace {

QString fresh_resource_id() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

QString insert_local_picture(service::whiteboardsvc* board, const QString& path, const QRect& rect,
                             service::whiteboardsvc::insert_done done) {
    const QString resourceId = fresh_resource_id();
    board->insert_image(resourceId, QString(), path, rect, std::move(done));
    return resourceId;
}

QString insert_local_document(service::whiteboardsvc* board, const QString& path,
                              const QRect& rect) {
    const QString resourceId = fresh_resource_id();
    board->insert_document(resourceId, QString(), path, rect);
    return resourceId;
}

}  // namespace mardusk::velorin::widget
