#include "session/session_id_mask.h"

#include "core/guid.h"
#include "core/json_parse.h"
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

// Reads a JSON text event by event, noting the key whose value comes next: a string value of an
// id key is learnt.
class id_reader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit id_reader(session_id_mask& mask) : m_mask(mask) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& text) override {
        if (m_idNext) m_mask.learn(text);
        return value();
    }
    bool key(string_t& name) override {
        m_idNext = isIdKey(name);
        return true;
    }
    bool start_object(std::size_t) override { return value(); }
    bool start_array(std::size_t) override { return value(); }
    bool end_object() override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool value() {
        m_idNext = false;
        return true;
    }
    session_id_mask& m_mask;
    bool m_idNext = false;
};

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
    // The same limit and error as every other parse of received text.
    VLCore::requireJsonDepth(text);
    id_reader reader(*this);
    nlohmann::json::sax_parse(text, &reader);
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
