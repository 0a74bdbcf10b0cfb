#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace VLCore::DataModel {

// Stacking stamps of widgets and locally drawn strokes: milliseconds since 1970 cut to 32 bits
// and shifted by a constant every peer adds, compared as unsigned numbers.
constexpr uint32_t kOrderStampOffset = 1197390080u;

uint32_t newOrderStamp();
uint32_t orderStampAt(int64_t milliseconds);

// An "order" member as an unsigned 32-bit number: booleans 0 or 1, integers modulo 2^32,
// floating point truncated toward zero; anything else raises type error 302.
uint32_t orderFromJson(const nlohmann::json& value);

}  // namespace VLCore::DataModel
