#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mardusk::velorin::util {

// The update framework of the desktop program. On this platform it fetches and installs nothing:
// it keeps what the program told it, and the calls made, so that start-up and shutdown can be
// checked.
class updater {
public:
    static updater& instance();

    void set_appcast_url(const QString& url);
    void set_app_details(const QString& company, const QString& app, const QString& version);
    void set_dsa_pub_pem(const QByteArray& pem);
    void init();
    void check_update_with_ui();
    void cleanup();

    // The calls so far, by name ("init", "cleanup", ...), in order.
    QStringList calls() const { return m_calls; }
    QString appcast_url() const { return m_appcastUrl; }
    QByteArray dsa_pub_pem() const { return m_dsaPubPem; }

private:
    QStringList m_calls;
    QString m_appcastUrl;
    QByteArray m_dsaPubPem;
};

}  // namespace mardusk::velorin::util
