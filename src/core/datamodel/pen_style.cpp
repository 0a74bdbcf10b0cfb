/*
 * Reads and writes how a stroke is drawn, and keeps the float colour components in step with the
 * colour text. The constructor, fromJson and setStrokeColor each end in deriveComponents, so code
 * that changes m_strokeColor has to call it too. fromString and toString go through the JSON
 * methods.
 */
#include "core/datamodel/pen_style.h"

#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/number_text.h"

#include <array>

namespace VLCore::DataModel {

PenStyle::PenStyle(const nlohmann::json& object) {
    m_strokeThickness = jsonToFloat(object.at("strokeThickness"));
    m_strokeColor = object.at("strokeColor").get<std::string>();
    m_penType = jsonToInt(object.at("penType"));
    deriveComponents();
}

bool PenStyle::fromJson(const JsonData& data) {
    m_penType = data.getInt("penType");
    m_strokeColor = data.getString("strokeColor");
    m_strokeThickness = data.getFloat("strokeThickness");
    deriveComponents();
    return true;
}

bool PenStyle::toJson(nlohmann::json& out) {
    out["penStyle"] = {{"strokeThickness", static_cast<double>(m_strokeThickness)},
                       {"strokeColor", m_strokeColor},
                       {"penType", kWrittenPenType}};
    return true;
}

bool PenStyle::fromString(const std::string& text) {
    return fromJson(JsonData(parseJson(text)));
}

std::string PenStyle::toString() {
    // toJson adds a member to what it is given, so it starts from an empty object here.
    nlohmann::json object = nlohmann::json::object();
    toJson(object);
    return object.dump();
}

void PenStyle::setStrokeColor(const std::string& color) {
    m_strokeColor = color;
    deriveComponents();
}

void PenStyle::deriveComponents() {
    std::array<unsigned, 4> argb{};
    if (!readArgbText(m_strokeColor, argb)) return;
    // Alpha comes first in the text: "#80ff0000" reads as 128, 255, 0, 0 and gives alpha of about
    // 0.5 and full red.
    m_alpha = static_cast<float>(argb[0]) / 255.0f;
    m_red = static_cast<float>(argb[1]) / 255.0f;
    m_green = static_cast<float>(argb[2]) / 255.0f;
    m_blue = static_cast<float>(argb[3]) / 255.0f;
}

}  // namespace VLCore::DataModel
