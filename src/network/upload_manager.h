#pragma once

#include "network/network_job_info.h"

#include <QHash>
#include <QObject>
#include <QVector>

#include <chrono>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace mardusk::velorin::network {

// Posts files to the file server's resource upload as multipart forms, read from the file as
// they go; each job hears its progress and exactly one outcome. The server's answer is read
// under the REST replies' limit (server_settings::max_reply_bytes).
class UploadManager : public QObject {
    Q_OBJECT
public:
    // A transfer that moves no byte for this long fails, as a file server that stalls would
    // otherwise hold its job for ever.
    static constexpr std::chrono::milliseconds kStallTimeout{30000};

    explicit UploadManager(std::chrono::milliseconds stall_timeout = kStallTimeout);

    void upload(std::shared_ptr<UploadJobInfo> job);

private slots:
    void uploadFinished(QNetworkReply* reply);

private:
    QNetworkAccessManager* m_manager;
    QVector<QNetworkReply*> m_pending;
    QHash<QNetworkReply*, std::shared_ptr<UploadJobInfo>> m_jobs;
    QString m_address;
    qint64 m_maxReplyBytes;
};

}  // namespace mardusk::velorin::network
