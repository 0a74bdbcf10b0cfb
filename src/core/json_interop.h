#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace VLCore {

class JsonData;

// Small value objects with both a JSON and a text form (points, samples, transforms, styles).
class JsonInterop {
public:
    virtual bool fromJson(const JsonData& data) = 0;
    virtual bool toJson(nlohmann::json& out) = 0;
    virtual bool fromString(const std::string& text) = 0;
    virtual std::string toString() = 0;

protected:
    ~JsonInterop() = default;
};

}  // namespace VLCore
