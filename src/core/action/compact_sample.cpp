#include "core/action/compact_sample.h"

#include <algorithm>
#include <cstring>

namespace VLCore {
namespace {

// The prefix's length known when compiling: the comparison is inlined, not a library call.
template <size_t N>
bool consume(std::string_view& text, const char (&prefix)[N]) {
    constexpr size_t kLength = N - 1;
    if (text.size() < kLength || std::memcmp(text.data(), prefix, kLength) != 0) return false;
    text.remove_prefix(kLength);
    return true;
}

// An integer as the JSON library writes it: an optional '-', no leading zero, and few enough
// digits that the value fits the field without the library's range checks.
bool readPlainInteger(std::string_view& text, size_t maxDigits, int64_t& value) {
    const bool negative = consume(text, "-");
    uint64_t magnitude = 0;
    size_t digits = 0;
    for (;
         digits < text.size() && digits <= maxDigits && text[digits] >= '0' && text[digits] <= '9';
         ++digits)
        magnitude = magnitude * 10 + uint64_t(text[digits] - '0');
    if (digits == 0 || digits > maxDigits || (digits > 1 && text[0] == '0')) return false;
    text.remove_prefix(digits);
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

// Printable ASCII without quote or backslash: the JSON string holds exactly these characters.
bool readPlainString(std::string_view& text, std::string_view& value) {
    // Up to the first quote, checked without a branch per character.
    const size_t length = std::min(text.find('"'), text.size());
    bool plain = true;
    for (const char c : text.substr(0, length)) plain &= (c >= 0x20) & (c <= 0x7e) & (c != '\\');
    if (!plain) return false;
    value = text.substr(0, length);
    text.remove_prefix(length);
    return true;
}

}  // namespace

bool readCompactSample(std::string_view text, CompactSample& sample) {
    constexpr size_t kTypeDigits = 9;   // fits 32 bits
    constexpr size_t kTimeDigits = 18;  // fits 64 bits
    return consume(text, "{\"data\":\"") && readPlainString(text, sample.data) &&
           consume(text, "\",\"occurTime\":") &&
           readPlainInteger(text, kTimeDigits, sample.occurTime) && consume(text, ",\"type\":") &&
           readPlainInteger(text, kTypeDigits, sample.type) && text == "}";
}

}  // namespace VLCore
