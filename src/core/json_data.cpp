/*
 * Looks up members by key and converts JSON values to C++ types, raising the JSON library's own
 * exceptions when a type or an integer's range does not fit. The getters first go through
 * member(): its mutable form can add a null member, its const form hands out a shared null.
 * Numbers then pass through jsonToInt() or jsonToFloat(), text and booleans through the library's
 * get().
 */
#include "core/json_data.h"

#include <cmath>
#include <limits>

namespace VLCore {
namespace {

using nlohmann::json;

// The range a 32-bit field holds, read as signed or as unsigned.
constexpr int64_t kLowest32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighest32 = std::numeric_limits<uint32_t>::max();

[[noreturn]] void throwDoesNotFit32Bits(const json& value) {
    throw json::out_of_range::create(406, "number " + value.dump() + " does not fit 32 bits",
                                     &value);
}

// The step through uint32_t keeps the bit pattern: 4278190080 (0xFF000000) comes back as
// -16777216, and -1 stays -1.
int lowBitsOf32BitField(int64_t number, const json& value) {
    if (number < kLowest32 || number > kHighest32) throwDoesNotFit32Bits(value);
    return static_cast<int>(static_cast<uint32_t>(number));
}

// Without this check the const lookup's find() would answer end() for an array or a number, and a
// wrong type would read as an absent key.
void requireObjectOrNull(const json& value) {
    if (!value.is_null() && !value.is_object()) {
        throw json::type_error::create(
            305, std::string("cannot use operator[] with ") + value.type_name(), &value);
    }
}

}  // namespace

void throwWrongType(const char* expected, const json& value) {
    throw json::type_error::create(
        302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

void throwNotNumber(const json& value) {
    throwWrongType("number", value);
}

// The result refers into the value, so it must not outlive it.
const std::string& jsonToString(const json& value) {
    if (!value.is_string()) throwWrongType("string", value);
    return value.get_ref<const std::string&>();
}

int jsonToInt(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        case json::value_t::number_integer:
            return lowBitsOf32BitField(value.get<int64_t>(), value);
        case json::value_t::number_unsigned: {
            const uint64_t number = value.get<uint64_t>();
            // Compared while still unsigned: after the cast to int64_t, 18446744073709551615 would
            // be -1 and pass the range check.
            if (number > static_cast<uint64_t>(kHighest32)) throwDoesNotFit32Bits(value);
            return lowBitsOf32BitField(static_cast<int64_t>(number), value);
        }
        case json::value_t::number_float: {
            const double number = value.get<double>();
            // NaN compares false with both bounds below, and casting it to int is undefined.
            if (std::isnan(number)) return 0;
            if (number >= 2147483647.0) return std::numeric_limits<int>::max();
            if (number <= -2147483648.0) return std::numeric_limits<int>::min();
            // Drops the fraction toward zero: 2.9 gives 2, -2.9 gives -2.
            return static_cast<int>(number);
        }
        default:
            throwNotNumber(value);
    }
}

float jsonToFloat(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean:
            return value.get<bool>() ? 1.0f : 0.0f;
        case json::value_t::number_integer:
            return static_cast<float>(static_cast<double>(value.get<int64_t>()));
        case json::value_t::number_unsigned:
            return static_cast<float>(static_cast<double>(value.get<uint64_t>()));
        case json::value_t::number_float: {
            const double number = value.get<double>();
            constexpr double kMax = std::numeric_limits<float>::max();
            // Casting a double outside float's range is undefined, hence the explicit infinities.
            // NaN fails both tests and stays NaN.
            if (number > kMax) return std::numeric_limits<float>::infinity();
            if (number < -kMax) return -std::numeric_limits<float>::infinity();
            return static_cast<float>(number);
        }
        default:
            throwNotNumber(value);
    }
}

std::string JsonData::toString() const {
    return m_value.dump();
}

json& JsonData::member(const std::string& key) {
    requireObjectOrNull(m_value);
    // Even a read can change the value: asking {} for "a" leaves {"a":null}, and a null value
    // becomes an object.
    return m_value[key];
}

const json& jsonMember(const json& object, const std::string& key) {
    // Static, so the returned reference stays valid after the call.
    static const json kNull;
    requireObjectOrNull(object);
    if (object.is_null()) return kNull;
    const auto found = object.find(key);
    return found == object.end() ? kNull : *found;
}

const json& JsonData::member(const std::string& key) const {
    return jsonMember(m_value, key);
}

int JsonData::getInt(const std::string& key) {
    return jsonToInt(member(key));
}

float JsonData::getFloat(const std::string& key) {
    return jsonToFloat(member(key));
}

std::string JsonData::getString(const std::string& key) {
    return member(key).get<std::string>();
}

// Stricter than jsonToInt(): a 0 or 1 is not taken for a boolean and raises type error 302.
bool JsonData::getBool(const std::string& key) {
    return member(key).get<bool>();
}

const json& JsonData::getValue(const std::string& key) {
    return member(key);
}

int JsonData::getInt(const std::string& key) const {
    return jsonToInt(member(key));
}

float JsonData::getFloat(const std::string& key) const {
    return jsonToFloat(member(key));
}

std::string JsonData::getString(const std::string& key) const {
    return member(key).get<std::string>();
}

bool JsonData::getBool(const std::string& key) const {
    return member(key).get<bool>();
}

const json& JsonData::getValue(const std::string& key) const {
    return member(key);
}

}  // namespace VLCore
