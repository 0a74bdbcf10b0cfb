/*
 * Converts the proxy settings between three forms: the settings file's JSON text, a plain struct
 * and the QNetworkProxy that Qt's networking takes. read and to_json use the same keys, so a text
 * made by to_json reads back to equal settings. Whatever else the text holds outside network.proxy
 * is lost on that way round.
 */
#include "util/proxy_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mardusk::velorin::util {

proxy_settings proxy_settings::read(const QString& text) {
    // Text that does not parse gives an empty object at each step of the chain, so the fields end
    // up false, 0 or empty.
    const QJsonObject proxy = QJsonDocument::fromJson(text.toUtf8())
                                  .object()
                                  .value("network")
                                  .toObject()
                                  .value("proxy")
                                  .toObject();
    proxy_settings settings;
    settings.enabled = proxy.value("enabled").toBool();
    settings.type = proxy.value("type").toInt();
    settings.address = proxy.value("address").toString();
    settings.port = proxy.value("port").toString().toInt(nullptr, 10);
    settings.username = proxy.value("username").toString();
    settings.password = proxy.value("password").toString();
    for (const QJsonValue& entry : proxy.value("bypassing").toArray())
        settings.bypassing << entry.toString();
    return settings;
}

QString proxy_settings::to_json() const {
    const QJsonObject proxy{
        {"enabled", enabled},
        {"type", type},
        {"address", address},
        {"port", QString::number(port)},
        {"username", username},
        {"password", password},
        {"bypassing", QJsonArray::fromStringList(bypassing)},
    };
    const QJsonObject root{{"network", QJsonObject{{"proxy", proxy}}}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

QNetworkProxy proxy_settings::to_network_proxy() const {
    // NoProxy asks for a direct connection; a default-constructed QNetworkProxy would defer to the
    // application's proxy instead.
    if (!enabled) return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(type != 0 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, address,
                         static_cast<quint16>(port), username, password);
}

}  // namespace mardusk::velorin::util
