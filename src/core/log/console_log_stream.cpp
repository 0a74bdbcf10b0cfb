/*
 * Prints each non-empty text with the time in whole seconds to a Qt logging category, one writer
 * at a time per stream.
 */
#include "core/log/console_log_stream.h"

#include "core/clock.h"
#include "core/json_data.h"

#include <QDebug>
#include <QLoggingCategory>

namespace VLCore::Log {

namespace {

// Apart from Qt's default category: the application keeps it on the console.
Q_LOGGING_CATEGORY(engineConsole, "velorin.engine")

}  // namespace

bool ConsoleLogStream::configure(const JsonData& entry) {
    // Both hints must be present as strings: an absent key reads as null and raises type error
    // 302.
    m_headHint = entry.getString("headHint");
    m_tailHint = entry.getString("tailHint");
    return true;
}

bool ConsoleLogStream::configureDefault() {
    m_headHint = "Config warning ";
    m_tailHint = "Config warning ";
    return true;
}

bool ConsoleLogStream::write(const int&, const std::string& text) {
    // False also ends the logger's fan-out, so streams after this one do not see the empty text.
    if (text.empty()) return false;
    const qint64 seconds = nowMilliseconds() / 1000;
    std::lock_guard<std::mutex> guard(m_lock);
    qCDebug(engineConsole) << seconds << ":" << text.c_str();
    return true;
}

}  // namespace VLCore::Log
