#pragma once

#include "core/pipeline/base_data.h"

#include <nlohmann/json.hpp>

#include <string>

namespace VLCore {

// One JSON value with typed getters by key. A getter on an absent key adds it with null (the
// library's mutable lookup) and raises the library's type error instead of giving a default.
class JsonData : public BaseData {
public:
    explicit JsonData(nlohmann::json value = nlohmann::json()) : m_value(std::move(value)) {}

    nlohmann::json& value() { return m_value; }
    const nlohmann::json& value() const { return m_value; }

    int getType() const override { return kDataJson; }
    // Compact, members sorted by name, non-ASCII as UTF-8.
    std::string toString() const override;

    int getInt(const std::string& key);
    float getFloat(const std::string& key);
    std::string getString(const std::string& key);
    bool getBool(const std::string& key);
    // A reference into the held value: valid while the value lives and the member stays.
    const nlohmann::json& getValue(const std::string& key);

    // The same lookups and errors on a held value that must not change: an absent key reads as
    // null without being added.
    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool getBool(const std::string& key) const;
    const nlohmann::json& getValue(const std::string& key) const;

private:
    nlohmann::json& member(const std::string& key);
    const nlohmann::json& member(const std::string& key) const;

    nlohmann::json m_value;
};

// The const lookup behind the getters, for readers that hold a plain value: the member, or null
// when it is absent or the value is null; type error 305 for a value that is not an object.
const nlohmann::json& jsonMember(const nlohmann::json& object, const std::string& key);

// Number conversions shared by the getters and by readers that take members from raw values.
// Both raise type error 302 ("type must be number, but is ...") for anything but a number or a
// boolean. A 32-bit field holds what peers write signed or unsigned: jsonToInt keeps the low 32
// bits of an integer from -2^31 to 2^32 - 1 and raises out-of-range error 406 for one that fits
// neither reading, where cutting it would give another, valid-looking number. Floating point
// saturates (to int's range, or to infinity).
int jsonToInt(const nlohmann::json& value);
[[noreturn]] void throwNotNumber(const nlohmann::json& value);
float jsonToFloat(const nlohmann::json& value);
// The text of a string value; type error 302 ("type must be string, but is ...") otherwise.
const std::string& jsonToString(const nlohmann::json& value);
// Type error 302 ("type must be <expected>, but is <the value's type>"), as the JSON library's
// own getters raise it.
[[noreturn]] void throwWrongType(const char* expected, const nlohmann::json& value);

}  // namespace VLCore
