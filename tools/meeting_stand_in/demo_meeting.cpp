/*
 * Builds the JSON replies for two demo paths from the request's values and the topic state passed
 * in. A session reply makes up a new session id for the account named, while a board reply turns
 * the topic's participants into user and member lists. Nothing is stored here, so two session
 * requests for one account get different ids.
 */
#include "demo_meeting.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>

namespace velorin_tools {

namespace {

using json = nlohmann::json;

// Role bits of a meeting's host (presenter and host) and of the others.
constexpr int kPresenterAndHost = 4 | 8;
constexpr int kMember = 0;

std::string new_session_id() {
    // Each of the 16 bytes is the low byte of one draw from the random device. Printed as hex with
    // 4 dashes they take 36 characters plus the terminator.
    std::random_device random;
    unsigned char bytes[16];
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

json board(const std::string& topicId, const meeting_events::topic_state& topic) {
    const std::string subject = "演示白板 " + topicId;
    json users = json::array();
    json members = json::array();
    for (const std::string& account : topic.participants) {
        // The host is whoever stands first in the participants, so their order matters: that
        // account gets 4 | 8 = 12 and the others 0. front() is fine here, as the loop runs only
        // when there is a participant.
        const bool host = account == topic.participants.front();
        users.push_back({{"accountId", account},
                         {"nickName", account},
                         {"remark", ""},
                         {"headPic", ""},
                         {"companyName", ""},
                         {"honor", ""}});
        members.push_back({{"accountId", account},
                           {"modeRoleType", host ? kPresenterAndHost : kMember},
                           {"companyName", ""},
                           {"honor", ""},
                           {"sessionId", ""}});
    }
    // With no participants both lists are empty and so is authorId, since front() must not be
    // called on an empty container.
    return {
        {"topicId", topicId},
        {"roomId", 1},
        {"subject", subject},
        {"supportLiveStream", topic.live_stream ? 1 : 0},
        {"authorId", topic.participants.empty() ? "" : topic.participants.front()},
        {"isNew", false},
        {"userList", users},
        {"meetingInfo",
         {{"onPermission", topic.permission ? 1 : 0},
          {"openTime", topic.opened_ms},
          {"node", {{"nodeId", "node-" + topicId}, {"name", subject}}},
          {"members", members}}},
    };
}

}  // namespace

std::optional<std::string> demo_reply(const std::string& path,
                                      const std::map<std::string, std::string>& values,
                                      const meeting_events::topic_state& topic) {
    // A value missing from the request reads as empty text, so a reply is still made for it.
    auto value = [&](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    if (path == "/Demo/session")
        return json{{"state", true},
                    {"result",
                     {{"accountId", value("accountId")},
                      {"sessionId", new_session_id()},
                      {"name", value("accountId")},
                      {"departmentId", "demo"}}}}
            .dump();
    // The participants come from the topic state alone; an accountId in the request changes
    // nothing in this reply.
    if (path == "/Demo/board")
        return json{{"state", true}, {"result", board(value("topicId"), topic)}}.dump();
    return std::nullopt;
}

}  // namespace velorin_tools
