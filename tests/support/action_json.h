#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace VLTest {

// The header of a received action as peers write it: the given packet type, id and sender,
// fixed session, page and target ids, "isFragment" false.
nlohmann::json actionJson(int packetType, const std::string& id, const std::string& sender,
                          bool hasMoreData = false);
// The same header as a later message of the action.
nlohmann::json fragmentJson(int packetType, const std::string& id, const std::string& sender,
                            bool hasMoreData);
// The first message of a stroke: a header of packet type 1 with "pageNo" 0 and a black pen.
nlohmann::json drawingJson(const std::string& id, const std::string& sender, bool hasMoreData);
// The wire text of one sample; data is a "%f" text or a matrix-data object.
std::string sampleText(int type, const nlohmann::json& data, long long occurTime);

extern const char* const kSessionIdText;
extern const char* const kPageIdText;
extern const char* const kTargetIdText;

}  // namespace VLTest
