/*
 * Shortens long texts for display and logs their label and length, not their content.
 */
#include "util/readable_text.h"

#include "util/logger.h"

namespace mardusk::velorin::util {

QString readable_text(const QString& text, const char* what) {
    if (text.size() <= kMaxReadableChars) return text;
    static const auto log = logger::make("readable_text");
    log->info(QString("%1 of %2 characters shown shortened").arg(what).arg(text.size()));
    int kept = kMaxReadableChars - 1;
    // A surrogate pair is not split: 998 units stay instead of 999.
    if (text.at(kept - 1).isHighSurrogate()) --kept;
    return text.left(kept) + QChar(0x2026);
}

}  // namespace mardusk::velorin::util
