/*
 * Streams file server resources to disk, with one QSaveFile for each transfer. download() starts
 * the request, gives the file to reply_body as its sink and stores the job under its reply. The
 * manager's finished signal brings that reply to downloadFinished, which takes the job out, lets
 * save() judge the result and tells the job. A job that cannot start has no reply, so fail_later
 * reports it instead.
 */
#include "network/download_manager.h"

#include "network/reply_body.h"
#include "service/mediaboardsvc.h"
#include "util/server_settings.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrlQuery>

namespace mardusk::velorin::network {

namespace {

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 ||
           status == 308;
}

}  // namespace

DownloadManager::DownloadManager(std::chrono::milliseconds stall_timeout, qint64 max_bytes)
    : m_manager(new QNetworkAccessManager(this)),
      m_maxBytes(max_bytes),
      m_address(util::load_server_settings().file + "/FileServer/resource/download") {
    // A stalled transfer is aborted, which still emits finished, so its job fails through
    // downloadFinished like any other.
    m_manager->setTransferTimeout(static_cast<int>(stall_timeout.count()));
    connect(m_manager, &QNetworkAccessManager::finished, this, &DownloadManager::downloadFinished);
}

void DownloadManager::download(std::shared_ptr<DownloadJobInfo> job) {
    QUrl url(m_address);
    QUrlQuery query;
    query.addQueryItem("sessionId", service::mediaboardsvc::instance()->session_id());
    query.addQueryItem("resourceId", job->resource_id());
    url.setQuery(query);
    const QString name = job->file_name();
    // Tested before the file is made, as an empty name would leave the bare folder as the path to
    // open.
    if (name.isEmpty())
        return fail_later(job, QString("Download of %1 failed: no safe file name for %2")
                                   .arg(url.toString(QUrl::FullyEncoded), job->name()));
    auto file = std::make_unique<QSaveFile>(job->folder() + name);
    if (!file->open(QIODevice::WriteOnly))
        return fail_later(
            job, QString("Could not open %1 for writing: %2").arg(name, file->errorString()));
    QNetworkReply* reply = m_manager->get(QNetworkRequest(url));
    // The reply owns the file from here, so deleting the reply deletes the file too, and save()
    // finds it as a direct child. release() then keeps the unique_ptr from deleting it a second
    // time.
    file->setParent(reply);
    reply_body::watch(reply, m_maxBytes, file.release());
    connect(reply, &QNetworkReply::sslErrors, this, &DownloadManager::sslErrors);
    connect(reply, &QNetworkReply::downloadProgress, job.get(), &DownloadJobInfo::downloadProgress);
    m_pending.append(reply);
    // This shared_ptr keeps the job alive until downloadFinished takes it out.
    m_jobs.insert(reply, job);
}

void DownloadManager::fail_later(std::shared_ptr<DownloadJobInfo> job, const QString& reason) {
    // Queued so that download() has returned before the job hears of its failure; the captured
    // pointer keeps the job alive until then.
    QMetaObject::invokeMethod(
        this,
        [job, reason] {
            qDebug() << reason;
            job->failed(reason);
        },
        Qt::QueuedConnection);
}

QString DownloadManager::save(QNetworkReply* reply, const DownloadJobInfo& job) {
    const QString url = reply->url().toString(QUrl::FullyEncoded);
    reply_body* body = reply_body::of(reply);
    // Size and write failures are tested before reply->error(), so they are the reason given even
    // when the reply carries an error as well.
    if (body->too_large()) return QString("Download of %1 failed: reply too large").arg(url);
    auto* file = reply->findChild<QSaveFile*>(QString(), Qt::FindDirectChildrenOnly);
    const QString name = job.file_name();
    if (body->sink_failed())
        return QString("Could not write %1: %2").arg(name, file->errorString());
    if (reply->error() != QNetworkReply::NoError)
        return QString("Download of %1 failed: %2").arg(url, reply->errorString());
    // A redirect that was not followed carries no error, so without this test its body would be
    // committed as the resource.
    if (is_redirect(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
        return "Request was redirected.";
    // The sink is asked again after take(), and commit() comes last because it puts the new file
    // in place. The earlier returns leave the file uncommitted, so what was there before stays.
    body->take();
    if (body->sink_failed() || !file->commit())
        return QString("Could not write %1: %2").arg(name, file->errorString());
    qDebug() << QString("Download of %1 succeeded (saved to %2)").arg(url, name);
    return {};
}

void DownloadManager::downloadFinished(QNetworkReply* reply) {
    const std::shared_ptr<DownloadJobInfo> job = m_jobs.take(reply);
    m_pending.removeOne(reply);
    // Deletion waits for the event loop, so save() can still read the reply and its file below.
    reply->deleteLater();
    if (!job) return;
    const QString failure = save(reply, *job);
    if (failure.isEmpty()) return job->finished();
    qDebug() << failure;
    job->failed(failure);
}

// Logging does not ignore the errors, so Qt ends the transfer and the job fails through
// downloadFinished.
void DownloadManager::sslErrors(QList<QSslError> errors) {
    for (const QSslError& error : errors) qInfo() << "SSL error:" << error.errorString();
}

}  // namespace mardusk::velorin::network
