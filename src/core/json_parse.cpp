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

}  // namespace

void requireJsonDepth(std::string_view text) {
    // Text with no more opening brackets than the limit, in strings or not, can't nest deeper.
    // Counted with memchr, this decides for nearly every message at a fraction of the scan's cost.
    const size_t limit = size_t(kMaxJsonDepth);
    const size_t arrays = countUpTo(text, '[', limit);
    if (arrays <= limit && arrays + countUpTo(text, '{', limit - arrays) <= limit) return;

    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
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
