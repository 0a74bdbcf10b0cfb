#include "session/session_id_mask.h"

#include "core/guid.h"
#include "core/log/secret_mask.h"

#include <cctype>
#include <string_view>

namespace mardusk::whiteboard::service {
namespace {

// Shorter texts are no ids worth hiding and would mask common words.
constexpr size_t kMinPlainIdLength = 8;

bool isGuidChar(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == '-';
}

// The key names, lower-case, each with the quote that closes it.
constexpr std::string_view kIdKeys[] = {"sessionid\"", "groupid\""};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether an id key's name and closing quote start at `at`; answers the position after them.
size_t idKeyEnd(const std::string& text, size_t at) {
    for (const std::string_view key : kIdKeys) {
        if (text.size() - at < key.size()) continue;
        bool same = true;
        for (size_t i = 0; same && i < key.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(text[at + i])) == key[i];
        if (same) return at + key.size();
    }
    return std::string::npos;
}

// The end of the string whose first character is at `at` (its closing quote), or npos.
size_t stringEnd(const std::string& text, size_t at) {
    for (; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at;
    }
    return std::string::npos;
}

}  // namespace

void session_id_mask::learn(const std::string& id) {
    const VLCore::Guid guid(id);
    std::lock_guard<std::mutex> guard(m_lock);
    if (guid.isValid()) {
        if (m_guidIds.size() < kMaxKnownIds) m_guidIds.insert(guid.hexString());
    } else if (id.size() >= kMinPlainIdLength && m_plainIds.size() < kMaxKnownIds) {
        m_plainIds.insert(id);
    }
}

void session_id_mask::learn_from(const std::string& text) {
    for (size_t quote = text.find('"'); quote != std::string::npos;
         quote = text.find('"', quote + 1)) {
        size_t at = idKeyEnd(text, quote + 1);
        if (at == std::string::npos) continue;
        while (at < text.size() && isSpace(text[at])) ++at;
        if (at == text.size() || text[at] != ':') continue;
        ++at;
        while (at < text.size() && isSpace(text[at])) ++at;
        // Only a string value is an id.
        if (at == text.size() || text[at] != '"') continue;
        const size_t end = stringEnd(text, at + 1);
        if (end == std::string::npos) return;
        learn(text.substr(at + 1, end - at - 1));
        quote = end;
    }
}

std::string session_id_mask::apply(std::string text) const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Every run of hex digits and dashes that spells a known Guid id.
    for (size_t start = 0; start < text.size();) {
        if (!isGuidChar(text[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < text.size() && isGuidChar(text[end])) ++end;
        const std::string run = text.substr(start, end - start);
        const VLCore::Guid guid(run);
        if (guid.isValid() && m_guidIds.count(guid.hexString()))
            text.replace(start, run.size(), VLCore::Log::maskSecret(run));
        start = end;
    }
    for (const std::string& id : m_plainIds) {
        const std::string masked = VLCore::Log::maskSecret(id);
        for (size_t at = text.find(id); at != std::string::npos;
             at = text.find(id, at + masked.size()))
            text.replace(at, id.size(), masked);
    }
    return text;
}

}  // namespace mardusk::whiteboard::service
