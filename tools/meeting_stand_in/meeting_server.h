#pragma once

#include "minutes_book.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace velorin_tools {

// The meeting server's REST calls ("/MeetingServer/..."), answered from one meeting's state:
// its meeting-mode data, invitation texts, contacts, the users a search finds and the address
// of the QR picture that invitations and exports point at (a file the file server serves).
class meeting_server {
public:
    static bool serves(const std::string& path);

    // The reply body for a form posted to that path; none for a path the server does not know.
    std::optional<std::string> handle(const std::string& path,
                                      const std::map<std::string, std::string>& form);

    // "meeting" {info?, contacts?, users?, qrCodeUrl?}: replaces the parts given; "minutes"
    // {node, root}: that meeting node's minutes; "minutesOf" {node}: them as "root";
    // "minutesFault" {command}: the next such command fails. Null for other commands.
    nlohmann::json control(const nlohmann::json& command);

    minutes_book& minutes() { return m_minutes; }

private:
    nlohmann::json m_info = {{"onPermission", 0},
                             {"openTime", 0},
                             {"node", {{"nodeId", "node"}, {"name", "node"}}},
                             {"members", nlohmann::json::array()}};
    nlohmann::json m_contacts = nlohmann::json::array();
    // Number to user object.
    nlohmann::json m_users = nlohmann::json::object();
    std::string m_qrCodeUrl;
    minutes_book m_minutes;
};

}  // namespace velorin_tools
