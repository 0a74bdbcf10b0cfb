/*
 * Posts each job's file as a multipart form and turns the end of the reply into one call on the
 * job. An upload opens the file, builds the form, posts it and records the reply in m_jobs and
 * m_pending. The network manager's finished signal later brings the same reply to uploadFinished,
 * which removes both entries and reports. File, form and body watcher hang on the reply by
 * parentage, so deleting the reply frees them all.
 */
#include "network/upload_manager.h"

#include "network/reply_body.h"
#include "service/mediaboardsvc.h"
#include "util/server_settings.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace mardusk::velorin::network {

namespace {

QHttpPart text_part(const QString& name, const QString& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QString("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

}  // namespace

UploadManager::UploadManager(std::chrono::milliseconds stall_timeout)
    : m_manager(new QNetworkAccessManager(this)) {
    const util::server_settings servers = util::load_server_settings();
    m_address = servers.file + "/FileServer/resource/upload";
    m_maxReplyBytes = servers.max_reply_bytes;
    m_manager->setTransferTimeout(static_cast<int>(stall_timeout.count()));
    connect(m_manager, &QNetworkAccessManager::finished, this, &UploadManager::uploadFinished);
}

void UploadManager::upload(std::shared_ptr<UploadJobInfo> job) {
    auto* file = new QFile(job->local_path());
    // A file that cannot be opened fails the job within this call, before anything is posted or
    // recorded.
    if (!file->open(QIODevice::ReadOnly)) {
        const QString reason =
            QString("Upload of %1 failed: %2").arg(job->local_path(), file->errorString());
        delete file;
        qDebug() << reason;
        job->failed(reason);
        return;
    }
    const auto* board = service::mediaboardsvc::instance();
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    qDebug() << "CHECKSUM:" << job->checksum();
    body->append(text_part("resourceId", job->resource_id()));
    body->append(text_part("sessionId", board->session_id()));
    body->append(text_part("superId", board->room_id()));
    body->append(text_part("fileMd5", job->checksum()));
    body->append(text_part("type", "1"));
    qDebug() << job->local_path();
    qDebug() << job->name();
    // The name is a local file's own; quotes would end the header's value early.
    QString name = job->name();
    name.remove('"');
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QString("form-data; name=\"file\"; filename=\"%1\"").arg(name));
    filePart.setBodyDevice(file);
    // The part does not own its device, which is read while the post is under way; as the form's
    // child the file lives as long as the form.
    file->setParent(body);
    body->append(filePart);

    QNetworkReply* reply = m_manager->post(QNetworkRequest(QUrl(m_address)), body);
    body->setParent(reply);
    reply_body::watch(reply, m_maxReplyBytes);
    m_pending.append(reply);
    // The map shares ownership of the job, so the caller may let go of its pointer while the
    // transfer runs.
    m_jobs.insert(reply, job);
    connect(reply, &QNetworkReply::uploadProgress, job.get(), &UploadJobInfo::uploadProgress);
}

void UploadManager::uploadFinished(QNetworkReply* reply) {
    const std::shared_ptr<UploadJobInfo> job = m_jobs.take(reply);
    m_pending.removeOne(reply);
    // The reply is still emitting its finished signal, so it is deleted later from the event loop
    // and stays usable below.
    reply->deleteLater();
    if (!job) return;
    reply_body* answer = reply_body::of(reply);
    if (reply->error() != QNetworkReply::NoError) {
        // An oversized answer was aborted by the watcher, so Qt's own error text would only speak
        // of a cancelled operation.
        const QString reason =
            QString("Upload of %1 failed: %2")
                .arg(reply->url().toString(QUrl::FullyEncoded),
                     answer->too_large() ? QString("reply too large") : reply->errorString());
        qDebug() << reason;
        job->failed(reason);
    } else {
        // The answer's text is passed on unjudged; a refusal worded inside a successful reply is
        // for the job to recognise.
        job->finished(QString::fromUtf8(answer->take()));
    }
    // Checked after the job has been told, so an upload that the job starts from its callback
    // still counts as pending.
    if (m_pending.isEmpty()) qInfo() << "all uploads finished.";
}

}  // namespace mardusk::velorin::network
