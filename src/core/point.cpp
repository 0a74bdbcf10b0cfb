#include "core/point.h"

#include "core/json_data.h"
#include "core/number_text.h"

#include <vector>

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
    const std::vector<std::string> parts = splitAtCommas(text);
    if (parts.size() < 2) return false;
    m_x = toFloat(parts[0]);
    m_y = toFloat(parts[1]);
    return true;
}

std::string Point::toString() {
    return formatFloat(m_x) + ", " + formatFloat(m_y) + "\tf:" + formatFloat(m_pressure);
}

}  // namespace VLCore
