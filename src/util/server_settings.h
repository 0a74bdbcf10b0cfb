#pragma once

#include <QString>
#include <QStringList>

namespace mardusk::velorin::util {

// The installation's "velorin.json": the four server addresses and the log verbosity.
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

    // A missing or mistyped value reads as empty or false.
    static server_settings read(const QString& text);
};

// The text of the configuration folder's "velorin.json"; empty when it is missing.
QString read_server_config_text();
server_settings load_server_settings();

}  // namespace mardusk::velorin::util
