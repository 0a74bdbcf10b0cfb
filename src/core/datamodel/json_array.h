#pragma once

#include "core/json_data.h"

#include <nlohmann/json.hpp>

namespace VLCore::DataModel {

// The elements of an optional array member: null reads as none, anything else but an array
// raises type error 302.
inline const nlohmann::json& arrayElements(const nlohmann::json& value) {
    static const nlohmann::json kNone = nlohmann::json::array();
    if (value.is_null()) return kNone;
    if (!value.is_array()) throwWrongType("array", value);
    return value;
}

}  // namespace VLCore::DataModel
