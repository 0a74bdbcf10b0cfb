/*
 * Holds what a transfer is known by and derives file names from it: a download is stored under its
 * checksum and suffix, while an upload is named after its local file.
 */
#include "network/network_job_info.h"

#include "util/app_paths.h"
#include "util/file_names.h"

#include <QFileInfo>

namespace mardusk::velorin::network {

NetworkJobInfoBase::NetworkJobInfoBase(QString name, QString resourceId, QString checksum)
    : m_name(std::move(name)),
      m_resourceId(std::move(resourceId)),
      m_checksum(std::move(checksum)) {}

// UploadManager reports success through this overload, so an upload job that has to react to
// success must override it.
void NetworkJobInfoBase::finished(QString) {}

DownloadJobInfo::DownloadJobInfo(QString name, QString resourceId, QString checksum, QString folder)
    : NetworkJobInfoBase(std::move(name), std::move(resourceId), std::move(checksum)),
      m_folder(folder.isEmpty() ? util::download_dir() : std::move(folder)) {}

QString DownloadJobInfo::file_name() const {
    if (!util::is_md5_hex(checksum())) return {};
    const QString suffix = QFileInfo(name()).suffix();
    if (suffix.isEmpty()) return checksum();
    // Only the part after the last dot counts: a name ending in .tar.gz gives the checksum
    // followed by .gz.
    return util::is_plain_suffix(suffix) ? checksum() + "." + suffix : QString();
}

// The base is initialised before the members, so the file name is read from localPath before it is
// moved away.
UploadJobInfo::UploadJobInfo(QString localPath, QString resourceId, QString checksum)
    : NetworkJobInfoBase(QFileInfo(localPath).fileName(), std::move(resourceId),
                         std::move(checksum)),
      m_localPath(std::move(localPath)) {}

void UploadJobInfo::set_local_path(const QString& path) {
    m_localPath = path;
    set_name(QFileInfo(path).fileName());
}

}  // namespace mardusk::velorin::network
