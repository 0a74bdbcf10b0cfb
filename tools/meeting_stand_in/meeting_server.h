#pragma once

#include "minutes_book.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace velorin_tools {

// The meeting server's REST calls ("/MeetingServer/..."), answered from one meeting's state:
// its meeting-mode data, invitation texts, contacts, the users a search finds and the address
// of the QR picture that invitations and exports point at: by default one the stand-in serves,
// of the link the reply gives.
class meeting_server {
public:
    static bool serves(const std::string& path);

    // Where the stand-in answers ("http://127.0.0.1:N"), which its QR pictures' addresses name.
    void set_origin(std::string origin) { m_origin = std::move(origin); }

    // The reply body for a form posted to that path; none for a path the server does not know.
    std::optional<std::string> handle(const std::string& path,
                                      const std::map<std::string, std::string>& form);

    // "meeting" {info?, contacts?, users?, qrCodeUrl?}: replaces the parts given (a null
    // qrCodeUrl gives back the stand-in's own pictures); "minutes"
    // {node, root}: that meeting node's minutes; "minutesOf" {node}: them as "root";
    // "minutesFault" {command}: the next such command fails. Null for other commands.
    nlohmann::json control(const nlohmann::json& command);

    minutes_book& minutes() { return m_minutes; }

private:
    std::string qr_code_url(const std::string& link) const;

    nlohmann::json m_info = {{"onPermission", 0},
                             {"openTime", 0},
                             {"node", {{"nodeId", "node"}, {"name", "node"}}},
                             {"members", nlohmann::json::array()}};
    nlohmann::json m_contacts = nlohmann::json::array();
    // Number to user object.
    nlohmann::json m_users = nlohmann::json::object();
    // A test's own address of the QR picture ("" for none); unset, the stand-in's picture.
    std::optional<std::string> m_qrCodeUrl;
    std::string m_origin;
    minutes_book m_minutes;
};

}  // namespace velorin_tools
