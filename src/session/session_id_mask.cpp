#include "session/session_id_mask.h"

#include "core/guid.h"
#include "core/log/secret_mask.h"

#include <cctype>

namespace mardusk::whiteboard::service {
namespace {

// Shorter texts are no ids worth hiding and would mask common words.
constexpr size_t kMinPlainIdLength = 8;

bool isGuidChar(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '-'; }

bool isIdKey(const std::string& key) {
    std::string lower;
    for (const char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "sessionid" || lower == "groupid";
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

void session_id_mask::learn_from(const nlohmann::json& document) {
    if (document.is_object()) {
        for (const auto& member : document.items()) {
            if (member.value().is_string() && isIdKey(member.key()))
                learn(member.value().get<std::string>());
            else
                learn_from(member.value());
        }
    } else if (document.is_array()) {
        for (const auto& element : document) learn_from(element);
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
