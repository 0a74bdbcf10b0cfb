#pragma once

#include "network/network_job_info.h"

#include <QHash>
#include <QObject>
#include <QVector>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace mardusk::velorin::network {

// Posts files to the file server's resource upload as multipart forms; each job hears its
// progress and exactly one outcome.
class UploadManager : public QObject {
    Q_OBJECT
public:
    UploadManager();

    void upload(std::shared_ptr<UploadJobInfo> job);

private slots:
    void uploadFinished(QNetworkReply* reply);

private:
    QNetworkAccessManager* m_manager;
    QVector<QNetworkReply*> m_pending;
    QHash<QNetworkReply*, std::shared_ptr<UploadJobInfo>> m_jobs;
    QString m_address;
};

}  // namespace mardusk::velorin::network
