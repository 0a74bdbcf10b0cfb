#include "util/app_paths.h"

#include "service/mediaboardsvc.h"
#include "util/file_names.h"
#include "util/file_writes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextCodec>

namespace mardusk::velorin::util {

namespace {

constexpr char kAppFolder[] = "velorin";

QString made(const QString& path) {
    QDir(path).mkpath(".");
    return path;
}

// The account id comes from the front-end: a plain short id names its folder itself, any other
// (too long for a file name, or with characters a name cannot hold) by its MD5, so that every
// account keeps a folder of its own inside the application folder. Before a login there is none.
QString account_folder(const QString& accountId) {
    return accountId.isEmpty() ? QString() : id_file_name(accountId);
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
    // A stream's decoder would drop a leading byte-order mark that the writer had given.
    QTextDecoder decoder(QTextCodec::codecForName("UTF-8"), QTextCodec::IgnoreHeader);
    return decoder.toUnicode(file.readAll());
}

bool write_private_text_file(const QString& path, const QString& text, QString* error) {
    return write_file_atomically(path, text.toUtf8(), QFile::ReadOwner | QFile::WriteOwner, error);
}

}  // namespace mardusk::velorin::util
