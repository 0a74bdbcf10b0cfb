/*
 * Declares the chat download and upload jobs, whose overridden slots replace the base jobs'
 * reports with calls to the chat service.
 */
#pragma once

#include "network/network_job_info.h"

namespace mardusk::velorin::service {

// The chat service's transfers: each report becomes a chat service signal.
class DownloadJobInfoChat : public network::DownloadJobInfo {
    Q_OBJECT
public:
    using DownloadJobInfo::DownloadJobInfo;

public slots:
    void failed(QString reason) override;
    void finished() override;
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal) override;
};

class UploadJobInfoChat : public network::UploadJobInfo {
    Q_OBJECT
public:
    using UploadJobInfo::UploadJobInfo;

public slots:
    void failed(QString reason) override;
    // Left empty so that the end of an upload is announced only by the overload that carries the
    // response.
    void finished() override {}
    void finished(QString strResponse) override;
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal) override;
};

}  // namespace mardusk::velorin::service
