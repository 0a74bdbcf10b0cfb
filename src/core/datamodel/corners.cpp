/*
 * Copies the four corner numbers out of a JSON object, all or nothing, and drops whatever other
 * members the object has.
 */
#include "core/datamodel/corners.h"

namespace VLCore::DataModel {

nlohmann::json cornersOf(const nlohmann::json& object) {
    if (!object.is_object()) return nlohmann::json();
    nlohmann::json corners = nlohmann::json::object();
    for (const char* key : {"x0", "y0", "x1", "y1"}) {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_number()) return nlohmann::json();
        corners[key] = *found;
    }
    return corners;
}

}  // namespace VLCore::DataModel
