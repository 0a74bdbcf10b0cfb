#pragma once

#include <map>
#include <string>

namespace velorin_tools {

// "k=v&k2=v2" with percent and '+' decoding. Empty pairs are skipped: the session doubles some
// ampersands.
std::map<std::string, std::string> parse_form(const std::string& text);
// The field's value; empty when the form has none.
std::string form_value(const std::map<std::string, std::string>& form, const char* key);
// The text as a form value or query part: every byte but letters, digits and "-._~" as %XX.
std::string percent_encode(const std::string& text);

}  // namespace velorin_tools
