#pragma once

#include <string>

namespace velorin_tools {

// An identifier text that follows from the text, the same for the same text.
std::string derived_guid(const std::string& from);

// The board server's first page of a topic, as the board-sync payload a participant receives on
// entering it: a blank white page whose id follows from the topic, so that everyone in the topic
// draws on the same page. Packed as the session packs payloads: base64 of the text's length
// (4 bytes, little-endian) and its gzip stream.
std::string first_page_payload(const std::string& topicId);

}  // namespace velorin_tools
