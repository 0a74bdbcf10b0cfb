#include "support/board_compare.h"

#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace VLTest {

using nlohmann::json;

namespace {

// A zero's sign depends on the arithmetic that made it (a turn of 0 computed by another
// participant), not on where the thing is.
std::string number(float value) {
    const std::string text = VLCore::formatFloat(value);
    return text == "-0.000000" ? "0.000000" : text;
}

void sortById(std::vector<json>& elements) {
    std::sort(elements.begin(), elements.end(),
              [](const json& a, const json& b) { return a.value("id", "") < b.value("id", ""); });
}

std::string shown(const json* value) {
    return value ? value->dump() : "<none>";
}

// A placement each board rebuilds from the wire's segment lands within float rounding of the
// mover's own; a real difference of place is far larger.
constexpr double kTransformTolerance = 1e-4;

// The dump's numbers are written in the C locale; read them so whatever the process's locale.
double numberIn(const json& text) {
    const auto& digits = text.get_ref<const std::string&>();
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

bool roundingApart(const std::string& path, const json& a, const json& b) {
    if (path.find(".transform[") == std::string::npos || !a.is_string() || !b.is_string())
        return false;
    return std::fabs(numberIn(a) - numberIn(b)) <= kTransformTolerance;
}

std::string differenceAt(const std::string& path, const json* a, const json* b) {
    if (a && b && a->type() == b->type()) {
        if (a->is_object()) {
            // Keys in order (the JSON object keeps them sorted), either side's.
            std::vector<std::string> keys;
            for (const auto& entry : a->items()) keys.push_back(entry.key());
            for (const auto& entry : b->items())
                if (!a->contains(entry.key())) keys.push_back(entry.key());
            std::sort(keys.begin(), keys.end());
            for (const auto& key : keys) {
                const auto left = a->find(key);
                const auto right = b->find(key);
                const std::string found = differenceAt(path.empty() ? key : path + "." + key,
                                                       left == a->end() ? nullptr : &*left,
                                                       right == b->end() ? nullptr : &*right);
                if (!found.empty()) return found;
            }
            return "";
        }
        if (a->is_array()) {
            for (size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
                std::string index = std::to_string(i);
                // Inside an element both sides have, its id says which one it is.
                if (i < a->size() && i < b->size() && (*a)[i].is_object() &&
                    (*a)[i].contains("id") && (*a)[i]["id"] == (*b)[i].value("id", json()))
                    index += ":" + (*a)[i]["id"].get<std::string>();
                const std::string found =
                    differenceAt(path + "[" + index + "]", i < a->size() ? &(*a)[i] : nullptr,
                                 i < b->size() ? &(*b)[i] : nullptr);
                if (!found.empty()) return found;
            }
            return "";
        }
    }
    if (a && b && (*a == *b || roundingApart(path, *a, *b))) return "";
    return path + ": " + shown(a) + " != " + shown(b);
}

}  // namespace

json strokeDump(const std::string& id, const std::string& penStyle,
                const std::vector<std::array<float, 3>>& points) {
    json texts = json::array();
    for (const auto& point : points)
        texts.push_back(number(point[0]) + "," + number(point[1]) + "," + number(point[2]));
    return {{"id", id}, {"penStyle", penStyle}, {"points", std::move(texts)}};
}

json widgetDump(const std::string& id, int modelType, const std::string& md5,
                const std::array<float, 4>& bounds, const float* transform) {
    json box = json::array();
    for (float value : bounds) box.push_back(number(value));
    json matrix = json::array();
    for (int i = 0; i < 16; ++i) matrix.push_back(number(transform[i]));
    return {{"id", id},
            {"type", modelType},
            {"md5", md5},
            {"bounds", std::move(box)},
            {"transform", std::move(matrix)}};
}

json pageDump(const std::string& id, const std::string& background, std::vector<json> widgets,
              std::vector<json> strokes) {
    sortById(widgets);
    sortById(strokes);
    return {{"id", id},
            {"background", background},
            {"widgets", json(std::move(widgets))},
            {"strokes", json(std::move(strokes))}};
}

std::string boardText(const json& dump) {
    return dump.dump();
}

std::string firstDifference(const json& a, const json& b) {
    if (boardText(a) == boardText(b)) return "";
    return differenceAt("", &a, &b);
}

}  // namespace VLTest
