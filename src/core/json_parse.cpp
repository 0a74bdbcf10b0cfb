#include "core/json_parse.h"

#include <string>

namespace VLCore {

const nlohmann::json::parser_callback_t& jsonDepthLimit() {
    using nlohmann::json;
    static const json::parser_callback_t kLimit = [](int depth, json::parse_event_t event,
                                                     json&) {
        // depth counts the containers around the one that opens.
        if (depth >= kMaxJsonDepth &&
            (event == json::parse_event_t::array_start ||
             event == json::parse_event_t::object_start)) {
            throw json::parse_error::create(
                101, 0, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                nullptr);
        }
        return true;
    };
    return kLimit;
}

}  // namespace VLCore
