/*
 * Converts one timed sample to and from text. Reading text starts in fromString, which tries the
 * compact form and otherwise parses JSON and hands it to fromJson. Writing goes through toObject,
 * whose dump serves both as the string form and as the element toJson appends. T reads and writes
 * its own payload.
 */
#include "core/action/sequence_data.h"

#include "core/action/compact_sample.h"
#include "core/clock.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/point.h"

#include <cmath>
#include <limits>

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
            // Casting NaN or a number outside the int64_t range is undefined, so those cases are
            // settled before the cast. The bound 9.2e18 lies just below 2^63, about 9.223e18.
            // Numbers in between lose their fraction: 1500.9 becomes 1500.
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
        // Assigned rather than left alone, so an object that is read into twice keeps no payload
        // from its earlier sample.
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
    // Pushed as a string of JSON text, not as a nested object: SequencedAction::fromJson takes
    // each element as a string and gives it to fromString.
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

// The template bodies are in this source file, so another sample type needs its own line here or
// its users will not link.
template class SequenceData<DataModel::StylusPoint>;
template class SequenceData<Point>;
template class SequenceData<DataModel::MatrixData>;

}  // namespace VLCore
