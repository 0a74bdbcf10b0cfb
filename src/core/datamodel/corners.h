#pragma once

#include <nlohmann/json.hpp>

namespace VLCore::DataModel {

// The corners "x0", "y0", "x1" and "y1" of that object, as a move's sample or a page's
// "matrixData" places a widget; null unless all four are numbers.
nlohmann::json cornersOf(const nlohmann::json& object);

}  // namespace VLCore::DataModel
