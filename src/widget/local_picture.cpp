#include "widget/local_picture.h"

#include "service/whiteboardsvc.h"
#include "util/checksums.h"
#include "util/logger.h"

#include <QUuid>

namespace mardusk::velorin::widget {

QString insert_local_picture(service::whiteboardsvc* board, const QString& path,
                             const QRect& rect) {
    QByteArray md5;
    try {
        md5 = util::file_md5_hex(path);
    } catch (const char* reason) {
        util::logger::make(QStringLiteral("MeetWindow"))
            ->info(QStringLiteral("not inserted, %1: %2").arg(QString::fromUtf8(reason), path));
        return QString();
    }
    const QString resourceId = QUuid::createUuid().toString().mid(1, 36);
    board->insert_image(resourceId, QString::fromLatin1(md5), path, rect);
    return resourceId;
}

}  // namespace mardusk::velorin::widget
