#include "core/json_parse.h"

#include <istream>
#include <iterator>
#include <string>

namespace VLCore {

void requireJsonDepth(std::string_view text) {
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
