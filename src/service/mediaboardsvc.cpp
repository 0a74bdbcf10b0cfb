#include "service/mediaboardsvc.h"

#include "io/velorin_business_interface.h"
#include "io/velorin_initialize_interface.h"
#include "util/app_paths.h"
#include "util/logger.h"
#include "util/proxy_settings.h"
#include "util/server_settings.h"
#include "util/settings_files.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace mardusk::velorin::service {

namespace {

using VLIO::VelorinInitializeInterface;

// Paths reach the engine in the local 8-bit encoding of file names.
std::string local_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void set_server(const char* name, const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    VelorinInitializeInterface::setServer(name, url.scheme().toUtf8().constData(),
                                          url.host(QUrl::FullyDecoded).toUtf8().constData(),
                                          QByteArray::number(url.port(-1)).constData());
}

}  // namespace

mediaboardsvc* mediaboardsvc::instance() {
    static mediaboardsvc service;
    return &service;
}

mediaboardsvc::mediaboardsvc() : m_logger(util::logger::make("mediaboardsvc")) {
    configure_engine();
}

void mediaboardsvc::configure_engine() {
    const QString config = util::config_dir();
    VelorinInitializeInterface::setConfig("LogService",
                                          local_path(config + "logService.json").c_str());
    VelorinInitializeInterface::setConfig("LocalInputChain",
                                          local_path(config + "localInputChain.json").c_str());
    VelorinInitializeInterface::setConfig("RemoteInputChain",
                                          local_path(config + "remoteInputChain.json").c_str());
    const util::server_settings servers = util::load_server_settings();
    if (!servers.tls_ca_file.isEmpty())
        VelorinInitializeInterface::setConfig("TlsCaFile", local_path(servers.tls_ca_file).c_str());
    set_server("sdk", servers.sdk);
    set_server("sdkapi", servers.sdkapi);
    set_server("file", servers.file);
    set_server("biz", servers.biz);
    apply_proxy();
    VelorinInitializeInterface::initialize();
}

void mediaboardsvc::apply_proxy() {
    const util::proxy_settings proxy = util::proxy_settings::read(util::load_global_settings());
    if (!proxy.enabled) {
        VelorinInitializeInterface::resetServerInfo();
        return;
    }
    VelorinInitializeInterface::setServerInfo(proxy.type != 0 ? "socks5" : "http",
                                              proxy.address.toStdString(),
                                              std::to_string(proxy.port));
}

int mediaboardsvc::login(const QString& accountId, const QString& sessionId) {
    const int status =
        VLIO::VelorinBusinessInterface::login(accountId.toStdString(), sessionId.toStdString());
    if (status != 0) return status;
    m_accountId = accountId;
    m_sessionId = sessionId;
    VelorinInitializeInterface::setConfig(
        "CacheDir", local_path(QDir::toNativeSeparators(util::cache_dir())).c_str());
    return status;
}

void mediaboardsvc::logout() {
    VLIO::VelorinBusinessInterface::logout();
    util::reset_session_data();
}

}  // namespace mardusk::velorin::service
