#include "service/local_file_prep.h"

#include "util/checksums.h"
#include "util/file_names.h"
#include "util/file_writes.h"
#include "util/image_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <sys/stat.h>

namespace mardusk::velorin::service {

namespace {

constexpr qint64 kBytesPerMegabyte = 1024 * 1024;

prepared_file refused(const QString& reason) {
    prepared_file result;
    result.refusal = reason;
    return result;
}

// Asked of the path itself (a link counts as what it names), before anything opens it.
bool is_regular_file(const QString& path, qint64& size) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    size = status.st_size;
    return true;
}

// A copy left by an earlier insert is the same file when it can still be used: a picture that
// decodes (it may have been shrunk), any other file of the source's size.
bool usable_copy(const QString& cached, bool picture, qint64 source_size) {
    const QFileInfo copy(cached);
    if (!copy.isFile() || copy.isSymLink()) return false;
    if (!picture) return copy.size() == source_size;
    QImageReader reader(cached);
    return !reader.read().isNull();
}

}  // namespace

bool has_picture_suffix(const QString& path) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

prepared_file prepare_local_file(const QString& path, const QString& name, bool picture,
                                 int max_edge, const QString& cache_folder) {
    qint64 size = 0;
    if (!QFileInfo::exists(path)) return refused(QStringLiteral("文件不存在，未插入。"));
    if (!is_regular_file(path, size)) return refused(QStringLiteral("只能插入普通文件，未插入。"));
    if (size > kMaxInsertBytes)
        return refused(
            QStringLiteral("文件超过 %1 MB，未插入。").arg(kMaxInsertBytes / kBytesPerMegabyte));
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty() && !util::is_plain_suffix(suffix))
        return refused(QStringLiteral("文件扩展名无效，未插入。"));

    QString cacheName = name;
    if (cacheName.isEmpty()) {
        try {
            cacheName = QString::fromLatin1(util::file_md5_hex(path));
        } catch (const char*) {
            return refused(QStringLiteral("文件无法读取，未插入。"));
        }
    }
    prepared_file result;
    result.cached = QDir::toNativeSeparators(cache_folder + util::id_file_name(cacheName) +
                                             (suffix.isEmpty() ? "" : "." + suffix));
    if (util::is_symbolic_link(result.cached) || (!usable_copy(result.cached, picture, size) &&
                                                  !util::copy_file_atomically(path, result.cached)))
        return refused(QStringLiteral("文件无法复制到缓存，未插入。"));
    if (picture) {
        QString error;
        if (!util::downscale_image_file(result.cached, max_edge, &error))
            return refused(QStringLiteral("图片无法使用（%1），未插入。").arg(error));
    }
    try {
        result.md5 = util::file_md5_hex(result.cached);
    } catch (const char*) {
        return refused(QStringLiteral("文件无法读取，未插入。"));
    }
    return result;
}

}  // namespace mardusk::velorin::service
