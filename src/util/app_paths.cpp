#include "util/app_paths.h"

#include "service/mediaboardsvc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace mardusk::velorin::util {

namespace {

constexpr char kAppFolder[] = "velorin";

QString made(const QString& path) {
    QDir(path).mkpath(".");
    return path;
}

// The account id comes from the front-end: it names a folder only when it is one plain name, so
// that no id reaches outside the application folder; any other id shares the application folder
// with the time before a login.
QString account_folder(const QString& accountId) {
    const bool plain = !accountId.contains('/') && !accountId.contains('\\') && accountId != "." &&
                       accountId != ".." && !accountId.contains(QChar(0));
    return plain ? accountId : QString();
}

QString documents_dir() {
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

}  // namespace

QString app_data_dir() {
    const QString path = made(QString("%1/%2/").arg(documents_dir(), kAppFolder));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString user_data_dir() {
    app_data_dir();
    return made(QString("%1/%2/%3/")
                    .arg(documents_dir(), kAppFolder,
                         account_folder(service::mediaboardsvc::instance()->account_id())));
}

QString config_dir() {
    const QString configured = qEnvironmentVariable("VELORIN_CONFIG_DIR");
    if (!configured.isEmpty())
        return made(configured.endsWith('/') ? configured : configured + '/');
    return made(QCoreApplication::applicationDirPath() + "/config/");
}

QString logs_dir() {
    return made(app_data_dir() + "logs/");
}

QString cache_dir() {
    return made(user_data_dir() + "cache/");
}

QString avatar_dir() {
    return made(cache_dir() + "avatar/");
}

QString download_dir() {
    return made(user_data_dir() + "download/");
}

std::string local_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString read_text_file(const QString& path, const QString& fallback) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fallback;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    return stream.readAll();
}

void write_private_text_file(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
}

}  // namespace mardusk::velorin::util
