/*
 * Reads and writes a point as JSON or comma-separated text; pressure appears only in toString, and
 * the readers leave it unchanged.
 */
#include "core/point.h"

#include "core/json_data.h"
#include "core/number_text.h"

#include <array>

namespace VLCore {

bool Point::fromJson(const JsonData& data) {
    m_x = data.getFloat("x");
    m_y = data.getFloat("y");
    return true;
}

bool Point::toJson(nlohmann::json& out) {
    out["data"] = formatFloat(m_x) + "," + formatFloat(m_y);
    return true;
}

bool Point::fromString(const std::string& text) {
    return fromText(text);
}

bool Point::fromText(std::string_view text) {
    std::array<std::string_view, 2> parts;
    // "1,2,3" gives x 1 and y 2; "1" returns false with the point untouched.
    if (!leadingCommaParts(text, parts)) return false;
    m_x = toFloat(parts[0]);
    m_y = toFloat(parts[1]);
    return true;
}

std::string Point::toString() {
    return formatFloat(m_x) + ", " + formatFloat(m_y) + "\tf:" + formatFloat(m_pressure);
}

}  // namespace VLCore
