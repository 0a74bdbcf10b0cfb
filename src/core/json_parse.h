#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string_view>

namespace VLCore {

// No board value nests nearly this deep. The JSON library copies and prints values recursively,
// so text from outside that nests deeper would exhaust the stack of whichever thread touches it.
constexpr int kMaxJsonDepth = 128;

// Raises the library's parse error when an array or object in the text opens deeper than
// kMaxJsonDepth. One pass over the text: brackets inside strings do not count. Up to its first
// syntax error the library sees the same nesting, so malformed text is left to the parse.
void requireJsonDepth(std::string_view text);

// nlohmann::json::parse for text from the network, the host link or files: the same result and
// errors, and deep nesting refused, in time linear in the text.
nlohmann::json parseJson(std::string_view text);
nlohmann::json parseJson(std::istream& stream);

}  // namespace VLCore
