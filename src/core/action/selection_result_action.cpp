/*
 * Turns a received lasso outcome into a group, a rectangle, strokes and an optional move, and
 * writes back only the header, the group and the strokes.
 */
#include "core/action/selection_result_action.h"

#include "core/json_data.h"
#include "core/number_text.h"

namespace VLCore {

using nlohmann::json;

bool SelectionResultAction::fromJson(const JsonData& data) {
    BaseAction::fromJson(data);
    m_groupId = Guid(data.getString("groupId"));
    const auto parts = splitAtCommas(data.getString("rect"));
    if (parts.size() != 4) return false;
    m_rect = Rect(toFloat(parts[0]), toFloat(parts[1]), toFloat(parts[2]), toFloat(parts[3]));

    const json& value = data.value();
    if (value.contains("strokes")) {
        for (const json& element : value["strokes"]) m_strokes.emplace_back(jsonToString(element));
    }
    if (value.contains("x0")) {
        const float x0 = data.getFloat("x0"), y0 = data.getFloat("y0");
        const float x1 = data.getFloat("x1"), y1 = data.getFloat("y1");
        // A segment with no width or no height leaves the transform as it was constructed.
        if (x0 != x1 && y0 != y1) {
            // Both Rects passed on here are segments, start point then end point, not position and
            // size: a "rect" of 10,20,30,40 gives the diagonal from 10,20 to 40,60.
            const Rect diagonal(m_rect.left(), m_rect.top(), m_rect.right(), m_rect.bottom());
            m_transform.setFromSegments(diagonal, Rect(x0, y0, x1, y1));
        }
    }
    return true;
}

JsonData SelectionResultAction::toJson() {
    JsonData json = BaseAction::toJson();
    json.value()["groupId"] = m_groupId.str();
    nlohmann::json strokes = nlohmann::json::array();
    for (const Guid& id : m_strokes) strokes.push_back(id.str());
    json.value()["strokes"] = std::move(strokes);
    return json;
}

}  // namespace VLCore
