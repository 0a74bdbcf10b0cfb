#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velorin_tools {

// Packet types of board actions.
constexpr int kDrawingPacket = 1;
constexpr int kMovePacket = 3;
constexpr int kPagePacket = 4;
constexpr int kWidgetPacket = 5;
constexpr int kCommandPacket = 11;
constexpr int kEraserPacket = 15;
constexpr int kTextPacket = 17;
// The code of a command action that removes a widget.
constexpr int kRemoveWidgetCode = 1;

// The status a widget's resource shows once the file server holds it.
constexpr const char* kResourceReady = "Success";

// The JSON of a board action's packed payload; null when it is no JSON object.
nlohmann::json unpacked_action(const std::string& data);

// The text at that key of a board action; empty where there is none or it is no text.
std::string textAt(const nlohmann::json& action, const char* key);

// An identifier text that follows from the text, the same for the same text.
std::string derived_guid(const std::string& from);

// The board server's first page of a topic, as the page action a participant receives on
// entering it: a blank white page whose id follows from the topic, so that everyone in the topic
// draws on the same page.
nlohmann::json first_page(const std::string& topicId);

// The same packed as the session packs payloads.
std::string first_page_payload(const std::string& topicId);

}  // namespace velorin_tools
