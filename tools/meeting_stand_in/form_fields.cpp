/*
 * Form text is read into a map here, and single values are written back out under the same percent
 * rules. parse_form cuts the text at '&' and the first '=' before it decodes anything, so an
 * encoded separator stays part of its key or value: "a=1%262" gives "1&2" under "a".
 */
#include "form_fields.h"

#include <cctype>

namespace velorin_tools {
namespace {

// A '%' without two hex digits after it is kept as it stands, so "100%" and "%zz" come through
// unchanged and std::stoi only ever sees valid digits.
std::string percent_decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace

std::map<std::string, std::string> parse_form(const std::string& text) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const auto equals = pair.find('=');
        // Only the first '=' divides, so "a=b=c" files "b=c" under "a". A pair without '=' is
        // skipped, and of a repeated key the last value stays.
        if (!pair.empty() && equals != std::string::npos)
            values[percent_decode(pair.substr(0, equals))] =
                percent_decode(pair.substr(equals + 1));
        start = end + 1;
    }
    return values;
}

std::string form_value(const std::map<std::string, std::string>& form, const char* key) {
    const auto found = form.find(key);
    return found == form.end() ? std::string() : found->second;
}

std::string percent_encode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // The unsigned value keeps isalnum defined and the kHex index in range for bytes above
        // 127: 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace velorin_tools
