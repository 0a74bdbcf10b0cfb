#pragma once

#include <string>

namespace mardusk::whiteboard::service {

// Ids from the host link are outside input: escaped, they can't add members to a frame or
// parameters to a request. Guid texts (hex digits and dashes) come out unchanged.

// The text as the inside of a JSON string.
std::string json_escape(const std::string& text);
// Every byte but the unreserved ones (letters, digits, '-', '.', '_', '~') as %XX.
std::string percent_encode(const std::string& text);

}  // namespace mardusk::whiteboard::service
