#include "core/json_parse.h"

#include <cstring>
#include <istream>
#include <iterator>
#include <string>

namespace VLCore {

namespace {

// How often the character occurs in the text, counted up to one past the limit.
size_t countUpTo(std::string_view text, char c, size_t limit) {
    size_t count = 0;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); at < end && count <= limit; ++at, ++count) {
        at = static_cast<const char*>(std::memchr(at, c, size_t(end - at)));
        if (!at) break;
    }
    return count;
}

// Where the string whose text starts at `from` ends: its closing quote, the first one after an
// even run of backslashes, or the end of the text. Strings are most of a page's document, so
// they are passed over with memchr rather than a byte at a time.
size_t stringEnd(std::string_view text, size_t from) {
    for (size_t at = from; at < text.size();) {
        const auto* quote =
            static_cast<const char*>(std::memchr(text.data() + at, '"', text.size() - at));
        if (!quote) break;
        const size_t end = size_t(quote - text.data());
        size_t backslashes = 0;
        while (end - backslashes > from && text[end - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return end;
        at = end + 1;
    }
    return text.size();
}

}  // namespace

void requireJsonDepth(std::string_view text) {
    // Text with no more opening brackets than the limit, in strings or not, can't nest deeper.
    // Counted with memchr, this decides for nearly every message at a fraction of the scan's cost.
    const size_t limit = size_t(kMaxJsonDepth);
    const size_t arrays = countUpTo(text, '[', limit);
    if (arrays <= limit && arrays + countUpTo(text, '{', limit - arrays) <= limit) return;

    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i + 1);
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                throw nlohmann::json::parse_error::create(
                    101, i + 1, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                    nullptr);
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

nlohmann::json parseJson(std::string_view text) {
    requireJsonDepth(text);
    return nlohmann::json::parse(text);
}

nlohmann::json parseJson(std::istream& stream) {
    const std::string text{std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>()};
    return parseJson(text);
}

}  // namespace VLCore
