/*
 * Hides secrets by overwriting characters one for one, so the text keeps its length.
 */
#include "core/log/secret_mask.h"

namespace VLCore::Log {

std::string maskSecret(const std::string& secret) {
    constexpr size_t kShown = 4;
    // A secret of 4 characters or fewer is hidden whole; "abcdefgh" becomes "****efgh".
    if (secret.size() <= kShown) return std::string(secret.size(), '*');
    return std::string(secret.size() - kShown, '*') + secret.substr(secret.size() - kShown);
}

std::string maskSessionIds(const std::string& text) {
    std::string masked = text;
    for (const std::string& marker : {std::string("sessionId="), std::string("\"sessionId\":\"")}) {
        const char* const ends = marker.back() == '"' ? "\"" : "&\" \r\n";
        for (size_t at = masked.find(marker); at != std::string::npos;
             at = masked.find(marker, at)) {
            // Moving past the marker makes the next search start at the value, so the loop
            // advances even when that value is empty.
            at += marker.size();
            size_t end = masked.find_first_of(ends, at);
            if (end == std::string::npos) end = masked.size();
            masked.replace(at, end - at, maskSecret(masked.substr(at, end - at)));
        }
    }
    return masked;
}

}  // namespace VLCore::Log
