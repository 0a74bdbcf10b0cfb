#pragma once

#include <QNetworkProxy>
#include <QString>
#include <QStringList>

namespace mardusk::velorin::util {

// The proxy part of the front-end's "settings.json" ("network"."proxy").
struct proxy_settings {
    bool enabled = false;
    // 0: HTTP proxy; any other value: SOCKS5.
    int type = 0;
    QString address;
    int port = 0;
    QString username;
    QString password;
    QStringList bypassing;

    // The port is stored as decimal text: anything else, a JSON number included, reads as 0.
    static proxy_settings read(const QString& text);
    // {"network": {"proxy": {...}}}, indented, the port as text.
    QString to_json() const;
    // The application-wide proxy these settings describe (no proxy when disabled).
    QNetworkProxy to_network_proxy() const;
};

}  // namespace mardusk::velorin::util
