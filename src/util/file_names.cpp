/*
 * Turns foreign ids and user texts into file names and checks the form of digests and suffixes.
 * The functions keep no state beyond their compiled patterns.
 */
#include "util/file_names.h"

#include "util/checksums.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace mardusk::velorin::util {

QString id_file_name(const QString& id) {
    static const QRegularExpression kPlainId("^[A-Za-z0-9_-]{1,64}$");
    if (kPlainId.match(id).hasMatch()) return id;
    return QString::fromLatin1(string_md5_hex(id));
}

bool is_md5_hex(const QString& text) {
    static const QRegularExpression kMd5("^[0-9A-Fa-f]{32}$");
    return kMd5.match(text).hasMatch();
}

bool is_plain_suffix(const QString& suffix) {
    static const QRegularExpression kSuffix("^[A-Za-z0-9]{1,8}$");
    return kSuffix.match(suffix).hasMatch();
}

QString safe_file_name(const QString& text) {
    static const QRegularExpression kUnsafe("[/\\\\\\x{0}-\\x{1f}\\x{7f}]");
    return QString(text).replace(kUnsafe, "_");
}

QString bounded_file_name(const QString& stem, const QString& tail) {
    const int budget = kMaxFileNameBytes - tail.toUtf8().size();
    if (stem.toUtf8().size() <= budget) return stem + tail;
    // Grapheme boundaries: neither a surrogate pair nor a letter and its accent come apart.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
    int kept = 0;
    int bytes = 0;
    // toNextBoundary gives -1 past the end. The tail " - 3.jpg" takes 8 bytes and leaves 247: of
    // 100 three-byte characters 82 are kept (246 bytes), as the 83rd would make 249.
    for (int next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        bytes += stem.mid(kept, next - kept).toUtf8().size();
        // Checked before kept moves on, so the character that overflows is left out.
        if (bytes > budget) break;
        kept = next;
    }
    return stem.left(kept) + tail;
}

}  // namespace mardusk::velorin::util
