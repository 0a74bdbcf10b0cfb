#include "core/number_text.h"

#include <locale.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <vector>

namespace VLCore {
namespace {

// "%f" of the largest float: 39 digits, a sign, a point and six decimals.
constexpr size_t kMaxFloatText = 64;

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// Switches the calling thread to the C locale for the lifetime of the scope.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// A decimal as peers print their numbers: an optional '-', digits, optionally a point and more
// digits. Short enough that the value is a normal float: no range error can arise.
bool isPlainDecimal(std::string_view text) {
    constexpr size_t kMaxPlainLength = 32;
    if (text.size() > kMaxPlainLength) return false;
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == 0) return false;
    if (i == text.size()) return true;
    if (text[i] != '.' || ++i == text.size()) return false;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i == text.size();
}

// A plain decimal of at most 15 digits, 8 of them decimals, read without the library: the double
// quotient of its digits by a power of ten is correctly rounded, and no halfway point between two
// floats lies nearer to such a number than that rounding moves it (10^8 < 2^28 keeps them apart),
// so the float converted from it is the correctly rounded one.
bool readShortDecimal(std::string_view text, float& value) {
    constexpr size_t kMaxDigits = 15;
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr size_t kMaxDecimals = std::size(kPowersOfTen) - 1;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    uint64_t digits = 0;
    size_t i = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) digits = digits * 10 + uint64_t(text[i] - '0');
    const size_t whole = i;
    if (whole == 0) return false;
    if (i < text.size()) {
        if (text[i] != '.' || ++i == text.size()) return false;
        for (; i < text.size() && isDigit(text[i]); ++i)
            digits = digits * 10 + uint64_t(text[i] - '0');
        if (i < text.size()) return false;
    }
    const size_t decimals = whole == text.size() ? 0 : text.size() - whole - 1;
    if (whole + decimals > kMaxDigits || decimals > kMaxDecimals) return false;
    const auto magnitude = static_cast<float>(static_cast<double>(digits) / kPowersOfTen[decimals]);
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

std::string formatTextV(const char* format, va_list args) {
    CLocaleScope scope;
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(format, args);
    va_end(args);
    return text;
}

std::string formatFloat(float value) {
    // The same text as "%f" in the C locale, without switching the thread's locale: every sample
    // of every stroke sent is printed here.
    char text[kMaxFloatText];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

float toFloat(std::string_view text) {
    // Plain decimals, nearly every number received, are read in place; all three readers round
    // correctly, so they give the same float.
    float value = 0.0f;
    if (readShortDecimal(text, value)) return value;
    if (isPlainDecimal(text)) {
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    const std::string terminated(text);
    const char* begin = terminated.c_str();
    char* end = nullptr;
    errno = 0;
    value = strtof_l(begin, &end, cLocale());
    if (end == begin) throw std::invalid_argument("invalid stof argument");
    if (errno == ERANGE) throw std::out_of_range("stof argument out of range");
    return value;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readArgbText(const std::string& text, std::array<unsigned, 4>& argb) {
    // Eight hex digits after the '#', as every peer writes a colour, are read here; sscanf gives
    // them the same values and decides every other text.
    constexpr size_t kDigits = 8;
    if (text.size() > kDigits && text[0] == '#' &&
        std::all_of(text.begin() + 1, text.begin() + 1 + kDigits,
                    [](char c) { return hexDigitValue(c) >= 0; })) {
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] =
                unsigned(hexDigitValue(text[1 + 2 * i]) * 16 + hexDigitValue(text[2 + 2 * i]));
        return true;
    }
    return std::sscanf(text.c_str(), "#%02x%02x%02x%02x", &argb[0], &argb[1], &argb[2], &argb[3]) ==
           4;
}

int leadingInt(const std::string& text) {
    const long number = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace VLCore
