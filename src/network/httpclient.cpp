/*
 * Sends GET and POST requests through one network manager and saves downloads to files. get() and
 * start_download() share get_reply(), which limits the body and arranges the reply's deletion.
 * download_file() queues a closure that start_waiting_downloads() runs once a slot is free; a
 * finished download gives its slot back and has the queue looked at again.
 */
#include "network/httpclient.h"

#include "network/reply_body.h"
#include "util/file_writes.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace mardusk::velorin::network {

namespace {

QString failure_text(QNetworkReply* reply) {
    // The size limit is asked about first, so it is named in place of the reply's general error
    // text.
    return reply_body::of(reply)->too_large() ? QStringLiteral("reply too large")
                                              : reply->errorString();
}

}  // namespace

httpclient* httpclient::instance() {
    static httpclient client;
    return &client;
}

httpclient::httpclient(std::chrono::milliseconds timeout)
    : m_manager(new QNetworkAccessManager(this)) {
    // Set on the manager, so it covers post() as well as the GET requests.
    m_manager->setTransferTimeout(static_cast<int>(timeout.count()));
}

QNetworkReply* httpclient::get_reply(const QString& url, qint64 max_bytes) {
    QNetworkReply* reply = m_manager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    reply_body::watch(reply, max_bytes);
    // Connected ahead of the callers' own handlers, yet they can still read the reply, as deletion
    // waits for the event loop. The pointer must not be kept beyond that.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return reply;
}

void httpclient::get(const QString& url, std::function<void(QByteArray)> on_finished,
                     std::function<void(QString)> on_error, qint64 max_bytes) {
    QNetworkReply* reply = get_reply(url, max_bytes);
    connect(reply, &QNetworkReply::finished, this, [reply, on_finished, on_error] {
        // After an error both callbacks run: on_error first, then on_finished with whatever take()
        // returns.
        if (reply->error() != QNetworkReply::NoError && on_error) on_error(failure_text(reply));
        if (on_finished) on_finished(reply_body::of(reply)->take());
    });
}

void httpclient::download_file(const QString& path, const QString& url,
                               std::function<void(QString)> on_done,
                               std::function<void(QString)> on_fail, qint64 max_bytes) {
    // Captured by value, since the start may come long after the caller's arguments are gone.
    m_waitingDownloads.push_back([=] { start_download(path, url, on_done, on_fail, max_bytes); });
    start_waiting_downloads();
}

void httpclient::start_waiting_downloads() {
    while (m_runningDownloads < kMaxParallelDownloads && !m_waitingDownloads.empty()) {
        // Moved out before pop_front() destroys the queued element. With three downloads waiting
        // and one slot free, the loop starts the first and leaves two.
        const auto start = std::move(m_waitingDownloads.front());
        m_waitingDownloads.pop_front();
        ++m_runningDownloads;
        start();
    }
}

void httpclient::start_download(const QString& path, const QString& url,
                                std::function<void(QString)> on_done,
                                std::function<void(QString)> on_fail, qint64 max_bytes) {
    QNetworkReply* reply = get_reply(url, max_bytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, path, on_done, on_fail] {
        // Done ahead of the early returns, so a failed download gives its slot back too.
        --m_runningDownloads;
        // The next download starts from the event loop, after this one's callbacks.
        QMetaObject::invokeMethod(this, &httpclient::start_waiting_downloads, Qt::QueuedConnection);
        qDebug() << "httpclient::download_file: " << reply->error();
        // Returning here leaves a file already at the path untouched.
        if (reply->error() != QNetworkReply::NoError) {
            if (on_fail) on_fail(failure_text(reply));
            return;
        }
        QString error;
        if (!util::write_file_atomically(path, reply_body::of(reply)->take(), {}, &error)) {
            qDebug() << QString("Could not open %1 for writing: %2").arg(path, error);
            if (on_fail) on_fail(QString("failed to save file: %1").arg(path));
            return;
        }
        if (on_done) on_done(path);
    });
}

// Bypasses get_reply(), so the body has no size limit here and the caller has to delete the reply.
QNetworkReply* httpclient::post(QNetworkRequest request, QByteArray body) {
    return m_manager->post(request, body);
}

}  // namespace mardusk::velorin::network
