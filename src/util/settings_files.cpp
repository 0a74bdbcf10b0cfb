/*
 * Connects the front-end's texts with their files: settings and session in the application's data
 * folder, preferences in the user's. Texts pass through unparsed, and each load names the text to
 * return when its file cannot be read.
 */
#include "util/settings_files.h"

#include "service/mediaboardsvc.h"
#include "util/app_paths.h"
#include "util/proxy_settings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mardusk::velorin::util {

namespace {

QString global_settings_path() {
    return app_data_dir() + "settings.json";
}

QString session_path() {
    return app_data_dir() + "session.json";
}

// Asked for anew on each call, not cached, so the path follows user_data_dir().
QString user_settings_path() {
    return user_data_dir() + "preferences.json";
}

}  // namespace

QString load_global_settings() {
    // The fallback is a complete network.proxy object: disabled, HTTP, port "0".
    return read_text_file(global_settings_path(), proxy_settings().to_json());
}

bool save_global_settings(const QString& text, QString* error) {
    const bool written = write_private_text_file(global_settings_path(), text, error);
    service::mediaboardsvc::instance()->apply_proxy();
    return written;
}

QString empty_session_record() {
    return R"({"accountId":"","departmentId":"","name":"","sessionId":""})";
}

QString load_session_data() {
    return read_text_file(session_path(), empty_session_record());
}

bool save_session_data(const QString& text, QString* error) {
    return write_private_text_file(session_path(), text, error);
}

void reset_session_data() {
    // Overwrites the record rather than deleting the file; the write's result is not passed on.
    save_session_data(empty_session_record());
}

QString load_user_settings() {
    return read_text_file(user_settings_path(),
                          QString::fromUtf8(QJsonDocument(QJsonObject()).toJson()));
}

bool save_user_settings(const QString& text, QString* error) {
    return write_private_text_file(user_settings_path(), text, error);
}

}  // namespace mardusk::velorin::util
