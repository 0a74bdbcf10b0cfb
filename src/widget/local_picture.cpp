#include "widget/local_picture.h"

#include "service/whiteboardsvc.h"
#include "util/checksums.h"

#include <QUuid>

namespace mardusk::velorin::widget {

namespace {

using insert = void (service::whiteboardsvc::*)(const QString&, const QString&, const QString&,
                                                const QRect&);

QString insert_local_file(service::whiteboardsvc* board, const QString& path, const QRect& rect,
                          insert how) {
    QByteArray md5;
    try {
        md5 = util::file_md5_hex(path);
    } catch (const char* reason) {
        board->refuse_insert(service::insert_refusal::unreadable, path, QString::fromUtf8(reason));
        return QString();
    }
    const QString resourceId = QUuid::createUuid().toString().mid(1, 36);
    (board->*how)(resourceId, QString::fromLatin1(md5), path, rect);
    return resourceId;
}

}  // namespace

QString insert_local_picture(service::whiteboardsvc* board, const QString& path,
                             const QRect& rect) {
    return insert_local_file(board, path, rect, &service::whiteboardsvc::insert_image);
}

QString insert_local_document(service::whiteboardsvc* board, const QString& path,
                              const QRect& rect) {
    return insert_local_file(board, path, rect, &service::whiteboardsvc::insert_document);
}

}  // namespace mardusk::velorin::widget
