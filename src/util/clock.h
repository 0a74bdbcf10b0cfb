#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace mardusk::velorin::util {

// Milliseconds since 1970-01-01 UTC. Widgets that stamp or show times take one of these, so that
// tests set the time instead of waiting for it.
using ms_clock = std::function<qint64()>;

qint64 system_ms();

// The time from `from` to `to` as "hh:mm:ss": counted in milliseconds, so it is right in any time
// zone and across midnight; hours go on past 24, and a start in the future, or none known (0),
// shows "00:00:00".
QString elapsed_text(qint64 fromMs, qint64 toMs);

}  // namespace mardusk::velorin::util
