#pragma once

#include "network/network_job_info.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QVector>

#include <chrono>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace mardusk::velorin::network {

// Fetches resources by id from the file server into each job's folder, named by the job's
// checksum; each job hears its progress and exactly one outcome. The body goes to the file as it
// arrives, and the file replaces what was there only once the transfer is complete.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    // A transfer that moves no byte for this long fails, as a file server that stalls would
    // otherwise hold its job for ever.
    static constexpr std::chrono::milliseconds kStallTimeout{30000};
    // Far above any file a meeting shares: a body that declares or sends more fails its job,
    // as a server without end would otherwise fill the disk.
    static constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;

    explicit DownloadManager(std::chrono::milliseconds stall_timeout = kStallTimeout,
                             qint64 max_bytes = kMaxFileBytes);

    void download(std::shared_ptr<DownloadJobInfo> job);

public slots:
    void downloadFinished(QNetworkReply* reply);
    void sslErrors(QList<QSslError> errors);

private:
    // Completes the job's file from the finished reply; the reason when it could not.
    static QString save(QNetworkReply* reply, const DownloadJobInfo& job);
    // The job fails from the event loop, as every outcome of a transfer does.
    void fail_later(std::shared_ptr<DownloadJobInfo> job, const QString& reason);

    QNetworkAccessManager* m_manager;
    qint64 m_maxBytes;
    QVector<QNetworkReply*> m_pending;
    QHash<QNetworkReply*, std::shared_ptr<DownloadJobInfo>> m_jobs;
    QString m_address;
};

}  // namespace mardusk::velorin::network
