#include "service/chat_jobs.h"

#include "service/chatsvc.h"

namespace mardusk::velorin::service {

void DownloadJobInfoChat::failed(QString reason) {
    chatsvc::instance()->raise_download_failed(resource_id(), reason);
}

void DownloadJobInfoChat::finished() {
    chatsvc::instance()->raise_download_finished(resource_id(), folder() + file_name());
}

void DownloadJobInfoChat::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal) {
    emit chatsvc::instance()->on_downlod_progress(
        resource_id(), static_cast<qulonglong>(bytesReceived), static_cast<qulonglong>(bytesTotal));
}

void UploadJobInfoChat::failed(QString reason) {
    chatsvc::instance()->raise_upload_failed(resource_id(), reason);
}

void UploadJobInfoChat::finished(QString strResponse) {
    chatsvc::instance()->raise_upload_finished(strResponse);
}

void UploadJobInfoChat::uploadProgress(qlonglong bytesSent, qlonglong bytesTotal) {
    if (bytesSent == 0 || bytesTotal == 0) return;
    emit chatsvc::instance()->on_upload_progress(resource_id(), static_cast<qulonglong>(bytesSent),
                                                 static_cast<qulonglong>(bytesTotal));
}

}  // namespace mardusk::velorin::service
