#pragma once

#include <QObject>
#include <QString>

namespace mardusk::velorin::network {

// One file transfer of the upload or download manager; the manager reports to the job, and the
// job decides what that means.
class NetworkJobInfoBase : public QObject {
    Q_OBJECT
public:
    NetworkJobInfoBase(QString name, QString resourceId, QString checksum);

    QString resource_id() const { return m_resourceId; }
    QString name() const { return m_name; }
    QString checksum() const { return m_checksum; }
    void set_resource_id(const QString& id) { m_resourceId = id; }
    void set_name(const QString& name) { m_name = name; }
    void set_checksum(const QString& checksum) { m_checksum = checksum; }

public slots:
    virtual void failed(QString reason) = 0;
    virtual void finished() = 0;
    virtual void finished(QString strResponse);

private:
    QString m_name;
    QString m_resourceId;
    QString m_checksum;
};

class DownloadJobInfo : public NetworkJobInfoBase {
    Q_OBJECT
public:
    // An empty folder is the download folder.
    DownloadJobInfo(QString name, QString resourceId, QString checksum, QString folder);

    QString folder() const { return m_folder; }
    void set_folder(const QString& folder) { m_folder = folder; }
    // The checksum, with "." and the name's suffix when it has one; empty when the checksum is
    // not 32 hexadecimal digits or the suffix is not 1 to 8 letters or digits, so that a
    // server's name never leads outside the folder.
    QString file_name() const;

public slots:
    virtual void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal) = 0;

private:
    QString m_folder;
};

class UploadJobInfo : public NetworkJobInfoBase {
    Q_OBJECT
public:
    UploadJobInfo(QString localPath, QString resourceId, QString checksum);

    QString local_path() const { return m_localPath; }
    // Also names the job after the file.
    void set_local_path(const QString& path);

public slots:
    virtual void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal) = 0;

private:
    QString m_localPath;
};

}  // namespace mardusk::velorin::network
