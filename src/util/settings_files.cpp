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

QString user_settings_path() {
    return user_data_dir() + "preferences.json";
}

}  // namespace

QString load_global_settings() {
    return read_text_file(global_settings_path(), proxy_settings().to_json());
}

void save_global_settings(const QString& text) {
    write_private_text_file(global_settings_path(), text);
    service::mediaboardsvc::instance()->apply_proxy();
}

QString empty_session_record() {
    return R"({"accountId":"","departmentId":"","name":"","sessionId":""})";
}

QString load_session_data() {
    return read_text_file(session_path(), empty_session_record());
}

void save_session_data(const QString& text) {
    write_private_text_file(session_path(), text);
}

void reset_session_data() {
    save_session_data(empty_session_record());
}

QString load_user_settings() {
    return read_text_file(user_settings_path(),
                          QString::fromUtf8(QJsonDocument(QJsonObject()).toJson()));
}

void save_user_settings(const QString& text) {
    write_private_text_file(user_settings_path(), text);
}

}  // namespace mardusk::velorin::util
