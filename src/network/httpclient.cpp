#include "network/httpclient.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace mardusk::velorin::network {

httpclient* httpclient::instance() {
    static httpclient client;
    return &client;
}

httpclient::httpclient(std::chrono::milliseconds timeout)
    : m_manager(new QNetworkAccessManager(this)) {
    m_manager->setTransferTimeout(static_cast<int>(timeout.count()));
}

QNetworkReply* httpclient::send_get(const QString& url) {
    return m_manager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
}

void httpclient::get(const QString& url, std::function<void(QByteArray)> on_finished,
                     std::function<void(QString)> on_error) {
    QNetworkReply* reply = send_get(url);
    connect(reply, &QNetworkReply::finished, this, [reply, on_finished, on_error] {
        if (reply->error() != QNetworkReply::NoError && on_error) on_error(reply->errorString());
        if (on_finished) on_finished(reply->readAll());
        reply->deleteLater();
    });
}

void httpclient::download_file(const QString& path, const QString& url,
                               std::function<void(QString)> on_done,
                               std::function<void(QString)> on_fail) {
    QNetworkReply* reply = send_get(url);
    connect(reply, &QNetworkReply::finished, this, [reply, path, on_done, on_fail] {
        reply->deleteLater();
        qDebug() << "httpclient::download_file: " << reply->error();
        if (reply->error() != QNetworkReply::NoError) {
            if (on_fail) on_fail(reply->errorString());
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            qDebug() << QString("Could not open %1 for writing: %2").arg(path, file.errorString());
            if (on_fail) on_fail(QString("failed to save file: %1").arg(path));
            return;
        }
        file.write(reply->readAll());
        file.close();
        if (on_done) on_done(path);
    });
}

QNetworkReply* httpclient::post(QNetworkRequest request, QByteArray body) {
    return m_manager->post(request, body);
}

}  // namespace mardusk::velorin::network
