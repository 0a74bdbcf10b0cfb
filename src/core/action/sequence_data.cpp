#include "core/action/sequence_data.h"

#include "core/clock.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/point.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace VLCore {
namespace {

using nlohmann::json;

// Integers cut to 32 bits, floating numbers truncated; a boolean is not a sample type.
int32_t sampleTypeOf(const json& value) {
    if (!value.is_number()) throwNotNumber(value);
    return jsonToInt(value);
}

int64_t sampleTimeOf(const json& value) {
    switch (value.type()) {
        case json::value_t::number_integer:
            return value.get<int64_t>();
        case json::value_t::number_unsigned:
            return static_cast<int64_t>(value.get<uint64_t>());
        case json::value_t::number_float: {
            const double number = value.get<double>();
            if (std::isnan(number)) return 0;
            if (number >= 9.2e18) return std::numeric_limits<int64_t>::max();
            if (number <= -9.2e18) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(number);
        }
        case json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        default:
            throwNotNumber(value);
    }
}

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

struct CompactSample {
    std::string_view data;
    int64_t occurTime = 0;
    int64_t type = 0;
};

// Every peer writes a sample as the library's compact dump, keys in order: that one shape is
// read directly, a second JSON parse per sample being most of a received stroke's cost. Any
// other text (spaces, escapes, other keys or number forms) is left to the full parse, so what
// is accepted and what fails stays the same.
bool readCompactSample(std::string_view text, CompactSample& sample) {
    constexpr size_t kTypeDigits = 9;   // fits 32 bits
    constexpr size_t kTimeDigits = 18;  // fits 64 bits
    return consume(text, "{\"data\":\"") && readPlainString(text, sample.data) &&
           consume(text, "\",\"occurTime\":") &&
           readPlainInteger(text, kTimeDigits, sample.occurTime) && consume(text, ",\"type\":") &&
           readPlainInteger(text, kTypeDigits, sample.type) && text == "}";
}

}  // namespace

template <typename T>
SequenceData<T>::SequenceData(int type, const T& data)
    : m_type(type), m_data(data), m_occurTime(nowMilliseconds()) {}

template <typename T>
bool SequenceData<T>::fromJson(const JsonData& data) {
    const json& value = data.value();
    m_type = sampleTypeOf(data.getValue("type"));
    m_occurTime = sampleTimeOf(data.getValue("occurTime"));
    const json& sample = value.at("data");
    if (sample.is_string()) {
        m_data.fromText(sample.get_ref<const std::string&>());
    } else if (sample.is_object()) {
        m_data.fromJson(JsonData(sample));
    } else {
        m_data = T();
    }
    return true;
}

template <typename T>
json SequenceData<T>::toObject() {
    json object = json::object();
    object["type"] = m_type;
    object["occurTime"] = m_occurTime;
    m_data.toJson(object);
    return object;
}

template <typename T>
bool SequenceData<T>::toJson(json& out) {
    if (out.is_array()) out.push_back(toObject().dump());
    return true;
}

template <typename T>
bool SequenceData<T>::fromString(const std::string& text) {
    CompactSample sample;
    if (!readCompactSample(text, sample)) return fromJson(JsonData(parseJson(text)));
    m_type = int32_t(sample.type);
    m_occurTime = sample.occurTime;
    m_data.fromText(sample.data);
    return true;
}

template <typename T>
std::string SequenceData<T>::toString() {
    return toObject().dump();
}

template class SequenceData<DataModel::StylusPoint>;
template class SequenceData<Point>;
template class SequenceData<DataModel::MatrixData>;

}  // namespace VLCore
