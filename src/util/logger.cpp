/*
 * Gives each component a named spdlog logger over one shared daily file, and prepares secrets and
 * JSON for log lines. Loggers differ only in name; the sink is made with the first of them and
 * lives until the process ends. JSON is cleaned by two functions that call each other down through
 * nested objects and arrays.
 */
#include "util/logger.h"

#include "app/fatal_error.h"
#include "util/app_paths.h"
#include "util/server_settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <spdlog/logger.h>
#include <spdlog/sinks/daily_file_sink.h>

namespace mardusk::velorin::util {

namespace {

// The day's file starts a minute before midnight.
constexpr int kRotationHour = 23;
constexpr int kRotationMinute = 59;
constexpr int kVisibleSecretChars = 4;
// A longer text is logged by its size: a front-end that saves megabytes many times over would
// otherwise grow the log by as much.
constexpr int kMaxLoggedChars = 4096;

std::shared_ptr<spdlog::sinks::daily_file_sink_mt> shared_sink() {
    // The "_mt" sink locks itself, so loggers on several threads can share it. The final false
    // appends to the day's file after a restart instead of emptying it.
    static const auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(
        QFile::encodeName(logs_dir() + "log").toStdString(), kRotationHour, kRotationMinute, false);
    return sink;
}

}  // namespace

std::shared_ptr<logger> logger::make(const QString& name) {
    return std::make_shared<logger>(name);
}

logger::logger(const QString& name) {
    // Opening the file happens inside shared_sink() on its first use, so the failure surfaces here
    // as an exception.
    try {
        m_logger = std::make_shared<spdlog::logger>(name.toStdString(), shared_sink());
    } catch (...) {
        app::fatal_error("应用初始化失败 (无法打开日志文件)");
    }
    // Debug is the lowest level written, so each line reaches the file at once and a crash loses
    // none before it.
    m_logger->flush_on(spdlog::level::debug);
    // Read once, when the logger is made: a later change of the setting does not reach existing
    // loggers.
    m_logger->set_level(load_server_settings().verbosity ? spdlog::level::debug
                                                         : spdlog::level::info);
}

void logger::debug(const QString& text) {
    m_logger->debug(text.toStdString());
}

bool logger::debug_enabled() const {
    return m_logger->should_log(spdlog::level::debug);
}

void logger::info(const QString& text) {
    m_logger->info(text.toStdString());
}

void logger::warn(const QString& text) {
    m_logger->warn(text.toStdString());
}

QString masked(const QString& secret) {
    return "..." + secret.right(kVisibleSecretChars);
}

namespace {

QJsonValue loggable_value(const QJsonValue& value);

QJsonObject loggable_object(const QJsonObject& object) {
    QJsonObject shown;
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // Dropped with its key, at any depth.
        if (entry.key().compare("password", Qt::CaseInsensitive) == 0) continue;
        // "sessionId" and the like ("fromSessionId").
        shown.insert(entry.key(), entry.key().endsWith("sessionId", Qt::CaseInsensitive)
                                      ? QJsonValue(masked(entry.value().toString()))
                                      : loggable_value(entry.value()));
    }
    return shown;
}

QJsonValue loggable_value(const QJsonValue& value) {
    if (value.isObject()) return loggable_object(value.toObject());
    if (!value.isArray()) return value;
    QJsonArray shown;
    for (const QJsonValue& element : value.toArray()) shown.append(loggable_value(element));
    return shown;
}

}  // namespace

QString loggable_json(const QString& text) {
    // Comes before parsing, so a huge text costs nothing more than its length.
    if (text.size() > kMaxLoggedChars) return QString("<%1 characters>").arg(text.size());
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) return QString("<%1 characters>").arg(text.size());
    return QString::fromUtf8(
        QJsonDocument(loggable_object(document.object())).toJson(QJsonDocument::Indented));
}

}  // namespace mardusk::velorin::util
