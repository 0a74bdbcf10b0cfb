/*
 * Loads the deployment's configuration in two steps: the file's text is fetched from the
 * configuration folder, then parsed into a struct. The server addresses come from the nested
 * "server" object, the other values from the top level. A missing file gives empty text, which
 * parses to an empty object and leaves the defaults.
 */
#include "util/server_settings.h"

#include "util/app_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace mardusk::velorin::util {

server_settings server_settings::read(const QString& text) {
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonObject servers = root.value("server").toObject();
    server_settings settings;
    settings.file = servers.value("file").toString();
    settings.sdk = servers.value("sdk").toString();
    settings.sdkapi = servers.value("sdkapi").toString();
    settings.biz = servers.value("biz").toString();
    settings.verbosity = root.value("verbosity").toBool();
    settings.tls_ca_file = root.value("tlsCaFile").toString();
    for (const QJsonValue& origin : root.value("hostLinkOrigins").toArray())
        settings.host_link_origins << origin.toString();
    settings.media_app_id = root.value("videoAppId").toString();
    const double maxReply = root.value("maxReplyBytes").toDouble();
    // The bound is tested on the double, before the cast, because converting one outside qint64's
    // range is undefined.
    if (maxReply >= 1 && maxReply <= double(std::numeric_limits<qint64>::max() / 2))
        settings.max_reply_bytes = static_cast<qint64>(maxReply);
    return settings;
}

QString read_server_config_text() {
    return read_text_file(config_dir() + "velorin.json", QString());
}

server_settings load_server_settings() {
    return server_settings::read(read_server_config_text());
}

}  // namespace mardusk::velorin::util
