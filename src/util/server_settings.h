#pragma once

#include <QString>
#include <QStringList>

namespace mardusk::velorin::util {

// The installation's "velorin.json": the four server addresses, the log verbosity and what
// the deployment configures besides.
struct server_settings {
    QString file;
    QString sdk;
    QString sdkapi;
    QString biz;
    bool verbosity = false;
    // A CA certificate file trusted beside the system's, for servers with a private
    // certificate (local tests); TLS is verified either way.
    QString tls_ca_file;
    // Web-page origins ("https://...") allowed on the host link; other web pages are refused.
    QStringList host_link_origins;
    // "videoAppId": the media engine's application identifier of this deployment, a secret that
    // is never logged.
    QString media_app_id;
    // "maxReplyBytes": the longest body of a REST reply; a longer one fails the request. Missing
    // or not a positive number: kDefaultMaxReplyBytes.
    static constexpr qint64 kDefaultMaxReplyBytes = 16 * 1024 * 1024;
    qint64 max_reply_bytes = kDefaultMaxReplyBytes;

    // A missing or mistyped value reads as empty or false.
    static server_settings read(const QString& text);
};

// The text of the configuration folder's "velorin.json"; empty when it is missing.
QString read_server_config_text();
server_settings load_server_settings();

}  // namespace mardusk::velorin::util
