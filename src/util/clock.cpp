/*
 * Reads the wall clock and formats the time between two readings.
 */
#include "util/clock.h"

#include <QDateTime>

namespace mardusk::velorin::util {

qint64 system_ms() {
    return QDateTime::currentMSecsSinceEpoch();
}

QString elapsed_text(qint64 fromMs, qint64 toMs) {
    // Part seconds are dropped: 3,725,999 ms give 3,725 s, "01:02:05".
    const qint64 seconds = fromMs > 0 ? std::max<qint64>(0, toMs - fromMs) / 1000 : 0;
    return QString("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace mardusk::velorin::util
