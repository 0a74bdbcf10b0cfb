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
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    if (parts.size() < 2) return false;
    m_x = toFloat(parts[0]);
    m_y = toFloat(parts[1]);
    return true;
}

std::string Point::toString() {
    return formatFloat(m_x) + ", " + formatFloat(m_y) + "\tf:" + formatFloat(m_pressure);
}

}  // namespace VLCore
