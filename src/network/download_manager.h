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
// checksum; each job hears its progress and exactly one outcome.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    // A transfer that moves no byte for this long fails, as a file server that stalls would
    // otherwise hold its job for ever.
    static constexpr std::chrono::milliseconds kStallTimeout{30000};

    explicit DownloadManager(std::chrono::milliseconds stall_timeout = kStallTimeout);

    void download(std::shared_ptr<DownloadJobInfo> job);

public slots:
    void downloadFinished(QNetworkReply* reply);
    void sslErrors(QList<QSslError> errors);

private:
    // Saves the reply's body for the job; the reason when it could not.
    static QString save(QNetworkReply* reply, const DownloadJobInfo& job);

    QNetworkAccessManager* m_manager;
    QVector<QNetworkReply*> m_pending;
    QHash<QNetworkReply*, std::shared_ptr<DownloadJobInfo>> m_jobs;
    QString m_address;
};

}  // namespace mardusk::velorin::network
