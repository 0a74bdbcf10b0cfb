#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace VLCore::DataModel {

// The elements of an optional array member: null reads as none, anything else but an array
// raises type error 302.
inline const nlohmann::json& arrayElements(const nlohmann::json& value) {
    static const nlohmann::json kNone = nlohmann::json::array();
    if (value.is_null()) return kNone;
    if (!value.is_array()) {
        throw nlohmann::json::type_error::create(
            302, std::string("type must be array, but is ") + value.type_name(), &value);
    }
    return value;
}

}  // namespace VLCore::DataModel
