#pragma once

#include <array>
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace VLCore {

// The engine's text forms (points, samples, styles, logs) must not follow the process locale:
// Qt switches to the user's locale at start-up, and a decimal comma would corrupt the wire and
// file formats. Everything here runs in the C locale.

// printf-style formatting; an invalid format gives an empty text.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatTextV(const char* format, va_list args);

// "%f" of the value: six decimals, '.' as the decimal point.
std::string formatFloat(float value);

// std::stof's contract (leading blanks skipped, read as far as a number goes, a NUL ends the
// text) with the texts every peer logs: std::invalid_argument("invalid stof argument") and
// std::out_of_range("stof argument out of range").
float toFloat(std::string_view text);

// The decimal number at the start of the text as scanf's "%d" reads it (leading blanks and a
// sign allowed), saturated at the int range instead of undefined; 0 when there is none.
int leadingInt(const std::string& text);

// The value of a hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

// The bytes of an "#AARRGGBB" colour (alpha, red, green, blue) as sscanf's
// "#%02x%02x%02x%02x" reads them: the same texts accepted, whatever follows ignored.
bool readArgbText(const std::string& text, std::array<unsigned, 4>& argb);

// The parts of a text between its commas; empty parts are kept ("1,,2" has three parts).
std::vector<std::string> splitAtCommas(const std::string& text);

// The first N parts between commas, as splitAtCommas gives them but without copies; false when
// the text has fewer parts.
template <size_t N>
bool leadingCommaParts(std::string_view text, std::array<std::string_view, N>& parts) {
    for (size_t i = 0; i < N; ++i) {
        const size_t comma = text.find(',');
        parts[i] = text.substr(0, comma);
        if (comma == std::string_view::npos) return i + 1 == N;
        text.remove_prefix(comma + 1);
    }
    return true;
}

}  // namespace VLCore
