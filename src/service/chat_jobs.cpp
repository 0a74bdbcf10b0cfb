/*
 * Turns what a chat transfer reports into chat service signals. Failures, downloads and progress
 * carry the job's resource id, while a finished upload passes on only the server's response text.
 * Endings go through the service's raise methods, which log them; progress is emitted directly,
 * without a log line.
 */
#include "service/chat_jobs.h"

#include "service/chatsvc.h"

namespace mardusk::velorin::service {

void DownloadJobInfoChat::failed(QString reason) {
    chatsvc::instance()->raise_download_failed(resource_id(), reason);
}

void DownloadJobInfoChat::finished() {
    // Joined with no separator added, so folder() has to end with its own.
    chatsvc::instance()->raise_download_finished(resource_id(), folder() + file_name());
}

namespace {

// Qt's total is -1 when the reply tells no length: the front-end hears 0, an unknown total.
qulonglong known_total(qlonglong total) {
    return total > 0 ? static_cast<qulonglong>(total) : 0;
}

}  // namespace

void DownloadJobInfoChat::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal) {
    emit chatsvc::instance()->on_downlod_progress(
        resource_id(), static_cast<qulonglong>(bytesReceived), known_total(bytesTotal));
}

void UploadJobInfoChat::failed(QString reason) {
    chatsvc::instance()->raise_upload_failed(resource_id(), reason);
}

void UploadJobInfoChat::finished(QString strResponse) {
    chatsvc::instance()->raise_upload_finished(strResponse);
}

void UploadJobInfoChat::uploadProgress(qlonglong bytesSent, qlonglong bytesTotal) {
    // Nothing is emitted without both a sent count and a known total: 0 of 500 and 10 of -1 are
    // skipped, 10 of 500 is passed on.
    if (bytesSent == 0 || known_total(bytesTotal) == 0) return;
    emit chatsvc::instance()->on_upload_progress(resource_id(), static_cast<qulonglong>(bytesSent),
                                                 known_total(bytesTotal));
}

}  // namespace mardusk::velorin::service
