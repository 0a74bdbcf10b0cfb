/*
 * Moves a pair of corner points between floats and JSON. The text readers end in fromJson and
 * toString goes through toJson, so each JSON shape is defined in one place.
 */
#include "core/datamodel/matrix_data.h"

#include "core/json_data.h"
#include "core/json_parse.h"

namespace VLCore::DataModel {

bool MatrixData::set(float x0, float y0, float x1, float y1) {
    m_x0 = x0;
    m_y0 = y0;
    m_x1 = x1;
    m_y1 = y1;
    return true;
}

bool MatrixData::fromJson(const JsonData& data) {
    // Assigned one by one: a failure at "x1" leaves the new x0 and y0 beside the old x1 and y1.
    m_x0 = data.getFloat("x0");
    m_y0 = data.getFloat("y0");
    m_x1 = data.getFloat("x1");
    m_y1 = data.getFloat("y1");
    return true;
}

bool MatrixData::toJson(nlohmann::json& out) {
    // Replaces "data" alone; other members already in the object stay.
    out["data"] = {{"x0", static_cast<double>(m_x0)},
                   {"y0", static_cast<double>(m_y0)},
                   {"x1", static_cast<double>(m_x1)},
                   {"y1", static_cast<double>(m_y1)}};
    return true;
}

bool MatrixData::fromString(const std::string& text) {
    return fromText(text);
}

bool MatrixData::fromText(std::string_view text) {
    return fromJson(JsonData(parseJson(text)));
}

std::string MatrixData::toString() {
    nlohmann::json object = nlohmann::json::object();
    toJson(object);
    return object.dump();
}

}  // namespace VLCore::DataModel
