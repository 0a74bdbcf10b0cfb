/*
 * Makes stacking stamps from a time and reads them back from JSON, always as unsigned 32-bit
 * numbers that wrap.
 */
#include "core/datamodel/order_stamp.h"

#include "core/clock.h"
#include "core/json_data.h"

#include <cmath>

namespace VLCore::DataModel {

uint32_t newOrderStamp() {
    return orderStampAt(nowMilliseconds());
}

uint32_t orderStampAt(int64_t milliseconds) {
    // Both the cut and the sum wrap modulo 2^32: 4294967301 ms is cut to 5 and gives 1197390085.
    return static_cast<uint32_t>(milliseconds) + kOrderStampOffset;
}

uint32_t orderFromJson(const nlohmann::json& value) {
    using nlohmann::json;
    switch (value.type()) {
        case json::value_t::boolean:
            return value.get<bool>() ? 1u : 0u;
        case json::value_t::number_integer:
            // A negative order wraps too: -1 becomes 4294967295, the topmost stamp.
            return static_cast<uint32_t>(value.get<int64_t>());
        case json::value_t::number_unsigned:
            return static_cast<uint32_t>(value.get<uint64_t>());
        case json::value_t::number_float: {
            // Out-of-range doubles have no defined conversion: bring them into int64 range first.
            const double number = std::trunc(value.get<double>());
            if (std::isnan(number)) return 0u;
            // The limit lies just inside int64's range of about 9.22e18, so the cast below is
            // defined; infinities end here as well.
            if (number >= 9.2e18 || number <= -9.2e18) return 0u;
            return static_cast<uint32_t>(static_cast<int64_t>(number));
        }
        default:
            throwNotNumber(value);
    }
}

}  // namespace VLCore::DataModel
