#include "service/local_file_prep.h"

#include "render/media/pdf_probe.h"
#include "util/app_paths.h"
#include "util/checksums.h"
#include "util/file_kind.h"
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

prepared_file refused(insert_refusal why, const QString& detail = QString()) {
    prepared_file result;
    result.refusal = why;
    result.detail = detail;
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
bool usable_copy(const QString& cached, bool picture, qint64 source_size, int max_edge) {
    const QFileInfo copy(cached);
    if (!copy.isFile() || copy.isSymLink()) return false;
    return picture ? !util::read_bounded_picture(cached, max_edge).isNull()
                   : copy.size() == source_size;
}

enum class pdf_check { not_a_pdf, locked, readable };

// A document the board can show: its first page opens, without a password. A file that only
// starts as a PDF does (or a PDF cut short, or one locked) would be uploaded and filed for
// everyone, and show nothing.
pdf_check check_pdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(5) != "%PDF-") return pdf_check::not_a_pdf;
    bool locked = false;
    const VLRender::Media::PictureSize page =
        VLRender::Media::PdfProbe::instance().probePdfPageSize(util::local_path(path), &locked);
    if (locked) return pdf_check::locked;
    return page.first > 0 && page.second > 0 ? pdf_check::readable : pdf_check::not_a_pdf;
}

}  // namespace

QString refusal_text(insert_refusal why) {
    switch (why) {
        case insert_refusal::unreadable:
            return QStringLiteral("无法插入：文件无法读取");
        case insert_refusal::not_a_regular_file:
            return QStringLiteral("无法插入：只能插入普通文件");
        case insert_refusal::too_large:
            return QStringLiteral("无法插入：文件超过 %1 MB").arg(kMaxInsertBytes / (1024 * 1024));
        case insert_refusal::not_cached:
            return QStringLiteral("无法插入：文件无法复制到缓存");
        case insert_refusal::not_a_picture:
            return QStringLiteral("无法插入：文件不是可以显示的图片");
        case insert_refusal::not_a_pdf:
            return QStringLiteral("无法插入：文件不是可以显示的PDF文档");
        case insert_refusal::password_protected:
            return QStringLiteral("受密码保护的文档不能插入");
        case insert_refusal::office_document:
            return QStringLiteral("无法插入：暂不支持Office文档，请另存为PDF后再插入");
        case insert_refusal::unsupported_kind:
            break;
    }
    return QStringLiteral("无法插入：白板不支持这种文件");
}

prepared_file prepare_local_file(const QString& path, const QString& name, bool picture_only,
                                 int max_edge, const QString& cache_folder) {
    qint64 size = 0;
    if (!QFileInfo::exists(path)) return refused(insert_refusal::unreadable, "no such file");
    if (!is_regular_file(path, size)) return refused(insert_refusal::not_a_regular_file);
    if (size > kMaxInsertBytes) return refused(insert_refusal::too_large);
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty() && !util::is_plain_suffix(suffix))
        return refused(insert_refusal::unsupported_kind, "the suffix is no plain suffix");
    const util::file_kind_value kind = util::file_kind(QFileInfo(path).fileName());

    QString cacheName = name;
    if (cacheName.isEmpty()) {
        try {
            cacheName = QString::fromLatin1(util::file_md5_hex(path));
        } catch (const char* reason) {
            return refused(insert_refusal::unreadable, QString::fromUtf8(reason));
        }
    }
    prepared_file result;
    const QString cached = cache_folder + util::id_file_name(cacheName);
    result.cached = QDir::toNativeSeparators(cached + (suffix.isEmpty() ? "" : "." + suffix));
    const bool named_picture = picture_only || kind == util::file_image;
    if (util::is_symbolic_link(result.cached)) return refused(insert_refusal::not_cached);
    // Whether result.cached was made here: only that is removed on a refusal. A copy an earlier
    // insert left may be on the board.
    bool made = false;
    if (!usable_copy(result.cached, named_picture, size, max_edge)) {
        if (!util::copy_file_atomically(path, result.cached))
            return refused(insert_refusal::not_cached);
        made = true;
    }
    const auto discard = [&](insert_refusal why, const QString& detail = QString()) {
        if (made) QFile::remove(result.cached);
        return refused(why, detail);
    };

    // A name without a known suffix is taken for what its content is.
    const bool picture = kind != util::file_pdf && QImageReader(result.cached).canRead();
    const pdf_check pdf =
        picture || kind == util::file_image ? pdf_check::not_a_pdf : check_pdf(result.cached);
    if (pdf == pdf_check::locked)
        return discard(picture_only ? insert_refusal::not_a_picture
                                    : insert_refusal::password_protected);
    if ((!picture && pdf != pdf_check::readable) || (pdf == pdf_check::readable && picture_only))
        return discard(named_picture            ? insert_refusal::not_a_picture
                       : kind == util::file_pdf ? insert_refusal::not_a_pdf
                                                : insert_refusal::unsupported_kind);
    QString error;
    // The board decodes PNG and JPEG only, and only under their suffixes: another format (a BMP),
    // or a picture under another name, is cached as PNG.
    if (picture && kind != util::file_image) {
        const QString png = QDir::toNativeSeparators(cached + ".png");
        if (!util::save_picture_as_png(result.cached, png, max_edge, &error))
            return discard(insert_refusal::not_a_picture, error);
        QFile::remove(result.cached);
        result.cached = png;
        made = true;
    } else if (picture && !util::downscale_image_file(result.cached, max_edge, &error)) {
        return discard(insert_refusal::not_a_picture, error);
    } else if (!picture && kind != util::file_pdf) {
        // A PDF under another name is copied to its own.
        const QString named = QDir::toNativeSeparators(cached + ".pdf");
        if (util::is_symbolic_link(named)) return discard(insert_refusal::not_cached);
        const bool fresh = !usable_copy(named, false, size, max_edge);
        if (fresh && !util::copy_file_atomically(result.cached, named))
            return discard(insert_refusal::not_cached);
        if (made) QFile::remove(result.cached);
        result.cached = named;
        made = fresh;
    }
    try {
        result.md5 = util::file_md5_hex(result.cached);
    } catch (const char* reason) {
        return discard(insert_refusal::unreadable, QString::fromUtf8(reason));
    }
    return result;
}

}  // namespace mardusk::velorin::service
