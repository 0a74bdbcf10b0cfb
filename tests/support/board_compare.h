#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace VLTest {

// The canonical board dump the convergence runs compare: pages in order, each with its widgets
// and strokes in id order, every number as the wire prints it (six decimals), so that two boards
// are equal exactly when their texts are.

// One stroke: its id, its pen style's text and its points (x, y, pressure).
nlohmann::json strokeDump(const std::string& id, const std::string& penStyle,
                          const std::vector<std::array<float, 3>>& points);
// One widget: its id, model type, its resource's MD5, its bounds (x, y, width, height) and its
// transform (16 values, column by column).
nlohmann::json widgetDump(const std::string& id, int modelType, const std::string& md5,
                          const std::array<float, 4>& bounds, const float* transform);
// One page with its widgets and strokes, both sorted by id here.
nlohmann::json pageDump(const std::string& id, const std::string& background,
                        std::vector<nlohmann::json> widgets, std::vector<nlohmann::json> strokes);

// The bytes two boards are compared by.
std::string boardText(const nlohmann::json& dump);

// The first path at which the two dumps differ, "" when they are equal: their texts, except
// that transform values within float rounding (1e-4) of each other count as equal:
// "pages[0:<id>].strokes[2:<id>].points[5]: <a> != <b>", an element that both sides have named
// by its id; a missing one shows as "<none>".
std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace VLTest
