/*
 * Measures the distance between stylus samples and converts a sample to and from JSON or
 * "x,y,pressure" text. fromJson expects three named members, while toJson writes the text form
 * under "data".
 */
#include "core/datamodel/stylus_point.h"

#include "core/json_data.h"
#include "core/number_text.h"

#include <array>
#include <cmath>

namespace VLCore::DataModel {

float StylusPoint::distanceTo(const StylusPoint& other) const {
    const float dx = m_x - other.m_x;
    const float dy = m_y - other.m_y;
    // Pressure plays no part: samples 3 apart in x and 4 in y are 5 apart.
    return std::sqrt(dx * dx + dy * dy);
}

bool StylusPoint::fromJson(const JsonData& data) {
    const nlohmann::json& object = data.value();
    // A missing key raises the library's out_of_range error; members already read keep their new
    // values.
    m_x = jsonToFloat(object.at("x"));
    m_y = jsonToFloat(object.at("y"));
    m_pressure = jsonToFloat(object.at("pressure"));
    return true;
}

bool StylusPoint::toJson(nlohmann::json& out) {
    out["data"] = toString();
    return true;
}

bool StylusPoint::fromString(const std::string& text) {
    return fromText(text);
}

bool StylusPoint::fromText(std::string_view text) {
    std::array<std::string_view, 3> parts;
    if (!leadingCommaParts(text, parts)) return false;
    // All three numbers are converted before a member changes, so a failed conversion cannot leave
    // a half-read point.
    const float x = toFloat(parts[0]);
    const float y = toFloat(parts[1]);
    const float pressure = toFloat(parts[2]);
    m_x = x;
    m_y = y;
    m_pressure = pressure;
    return true;
}

std::string StylusPoint::toString() {
    return formatFloat(m_x) + "," + formatFloat(m_y) + "," + formatFloat(m_pressure);
}

}  // namespace VLCore::DataModel
