#pragma once

#include <nlohmann/json.hpp>

#include <utility>

namespace VLCore {

// No board value nests nearly this deep. The JSON library copies and prints values recursively,
// so text from outside that nests deeper would exhaust the stack of whichever thread touches it.
constexpr int kMaxJsonDepth = 128;

// The parser callback behind parseJson: raises the library's parse error on the first array or
// object that opens deeper than kMaxJsonDepth.
const nlohmann::json::parser_callback_t& jsonDepthLimit();

// nlohmann::json::parse (a text, a pair of iterators or a stream) for text from the network,
// the host link or files: the same result and errors, and deep nesting refused.
template <typename... Input>
nlohmann::json parseJson(Input&&... input) {
    return nlohmann::json::parse(std::forward<Input>(input)..., jsonDepthLimit());
}

}  // namespace VLCore
