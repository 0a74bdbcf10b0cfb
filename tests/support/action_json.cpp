/*
 * Builds the JSON of actions for tests in layers: actionJson lays down the whole header, and
 * fragmentJson and drawingJson call it and then overwrite or add keys, so a change to the header
 * reaches all three. Samples are made apart, as text.
 */
#include "support/action_json.h"

namespace VLTest {

using nlohmann::json;

const char* const kSessionIdText = "66666666-7777-8888-9999-aaaaaaaaaaaa";
const char* const kPageIdText = "bbbbbbbb-cccc-dddd-eeee-ffffffffffff";
const char* const kTargetIdText = "12345678-1234-1234-1234-123456789abc";

json actionJson(int packetType, const std::string& id, const std::string& sender,
                bool hasMoreData) {
    return json{{"packetType", packetType}, {"_id", id},
                {"senderId", sender},       {"sessionId", kSessionIdText},
                {"pageId", kPageIdText},    {"targetId", kTargetIdText},
                {"meetingId", "meeting"},   {"isFragment", false},
                {"hasMoreData", hasMoreData}, {"data", json::array()}};
}

json fragmentJson(int packetType, const std::string& id, const std::string& sender,
                  bool hasMoreData) {
    json message = actionJson(packetType, id, sender, hasMoreData);
    message["isFragment"] = true;
    return message;
}

json drawingJson(const std::string& id, const std::string& sender, bool hasMoreData) {
    json message = actionJson(1, id, sender, hasMoreData);
    message["pageNo"] = 0;
    message["penStyle"] = {{"strokeThickness", 4.0}, {"strokeColor", "#ff000000"}, {"penType", 0}};
    return message;
}

// The result is serialized text, not an object: pushed into an action's "data" array it becomes a
// JSON string that has to be parsed a second time.
std::string sampleText(int type, const json& data, long long occurTime) {
    return json{{"type", type}, {"data", data}, {"occurTime", occurTime}}.dump();
}

}  // namespace VLTest
