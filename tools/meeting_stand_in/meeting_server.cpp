/*
 * Answers form posts under one path prefix by comparing the rest of the path with the known calls
 * and returning the reply as JSON text. The replies draw on state that control() replaces from
 * outside, while a permission switch or a new node name is written back into it and shows in the
 * next mode query. Minutes are left to the minutes book. A path must pass serves() before it goes
 * to handle(), which cuts a fixed length off it.
 */
#include "meeting_server.h"

#include "conference_secrets.h"
#include "form_fields.h"
#include "qr_picture.h"

namespace velorin_tools {

namespace {

using json = nlohmann::json;

constexpr const char* kPrefix = "/MeetingServer/";

// Without a result the reply still has the key, with null as its value.
json state(bool ok, json result = nullptr) {
    return {{"state", ok}, {"result", std::move(result)}};
}

}  // namespace

bool meeting_server::serves(const std::string& path) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return path.rfind(kPrefix, 0) == 0;
}

std::optional<std::string> meeting_server::handle(const std::string& path,
                                                  const std::map<std::string, std::string>& form) {
    // One character less than the prefix is cut, which keeps the slash:
    // "/MeetingServer/meeting/export" becomes "/meeting/export". A path shorter than the cut would
    // make substr throw.
    const std::string call = path.substr(std::string(kPrefix).size() - 1);
    if (call == "/meeting/getMeetingModeInfo") return state(true, m_info).dump();
    if (call == "/meeting/switchPermission") {
        // Any value but "1" switches it off, the same reading meeting_events::called gives this
        // field, so the two agree on the mode.
        m_info["onPermission"] = form_value(form, "on") == "1" ? 1 : 0;
        return state(true).dump();
    }
    if (call == "/node/updateName") {
        m_info["node"]["name"] = form_value(form, "name");
        return state(true).dump();
    }
    if (call == "/meeting/getInviteWay") {
        const std::string link = "http://invite/" + form_value(form, "meetingId");
        return state(true, {{"inviteUrl", link},
                            {"qrCodeUrl", qr_code_url(link)},
                            {"inviteCode", {{"inviteCode", "1234"}}}})
            .dump();
    }
    if (call == "/meeting/export") {
        const std::string link = "http://export/" + form_value(form, "meetingId");
        return state(true, {{"exportUrl", link}, {"qrCodeUrl", qr_code_url(link)}}).dump();
    }
    // Joined as text, not built as a json value, because the outline may be nested too deep for a
    // recursive dump.
    if (call == "/summary/getListByNode")
        return R"({"state":true,"result":)" +
               m_minutes.list_text(form_value(form, "mountMeetingNodeId")) + "}";
    if (call == "/file/getMyFileGroupId")
        return state(true, "group-" + form_value(form, "sessionId")).dump();
    if (call == "/contact/getContacts") return state(true, m_contacts).dump();
    if (call == "/contact/getRecentList") {
        // With five contacts, rows "2" gives the first two and "9" all five; text that is no
        // number counts as 0 and gives an empty list.
        const size_t rows = static_cast<size_t>(std::atoi(form_value(form, "rows").c_str()));
        json recent = json::array();
        for (size_t i = 0; i < m_contacts.size() && i < rows; ++i) recent.push_back(m_contacts[i]);
        return state(true, recent).dump();
    }
    if (call == "/user/searchUser") {
        const auto found = m_users.find(form_value(form, "number"));
        // A number nobody has is still a successful call, with null as its result.
        return state(true, found == m_users.end() ? json(nullptr) : *found).dump();
    }
    // The token travels under "message" where other replies have "result", so state() does not fit
    // here.
    if (call == "/user/getAgoraToken")
        return json{{"state", true}, {"message", signalling_token(form_value(form, "sessionId"))}}
            .dump();
    if (call == "/user/createChannelKey")
        return json{
            {"state", true},
            {"message", channel_key(form_value(form, "channelName"), form_value(form, "uid"))}}
            .dump();
    // These calls are acknowledged without changing anything here. What a speaker request or its
    // review sets off comes from meeting_events::called.
    static const char* const kPlainCalls[] = {"/meeting/bullMeetingSpeaker",
                                              "/meeting/openMeetingMode",
                                              "/meeting/quitMeetingMode",
                                              "/meeting/requestMeetingSpeaker",
                                              "/meeting/resignSpeaker",
                                              "/meeting/reviewSpeakerRequest",
                                              "/meeting/kickedOut",
                                              "/meeting/urgeOneUrge",
                                              "/node/addUser",
                                              "/node/getInviteCode",
                                              "/user/updateCompanyName",
                                              "/user/updateHonor",
                                              "/user/updateNickName"};
    for (const char* known : kPlainCalls)
        if (call == known) return state(true).dump();
    return std::nullopt;
}

std::string meeting_server::qr_code_url(const std::string& link) const {
    // The test is whether an address was set, not whether it has text: an empty one is handed out
    // as it is.
    if (m_qrCodeUrl) return *m_qrCodeUrl;
    // Encoded so that the link's own colon and slashes stay inside the one query parameter.
    return m_origin + kQrPicturePath + "?text=" + percent_encode(link);
}

json meeting_server::control(const json& command) {
    // The default stands in only for an absent key; a value of another type makes value() throw.
    const std::string name = command.value("cmd", "");
    if (name == "minutes") {
        m_minutes.set(command.value("node", ""), command.value("root", json::object()));
        return {{"ok", true}};
    }
    if (name == "minutesChain") {
        m_minutes.add_chain(command.value("node", ""), command.value("levels", 0));
        return {{"ok", true}};
    }
    if (name == "minutesOf")
        return {{"ok", true}, {"root", m_minutes.list(command.value("node", ""))}};
    if (name == "minutesFault") {
        m_minutes.fail_next(command.value("command", ""));
        return {{"ok", true}};
    }
    if (name != "meeting") return nullptr;
    // Each part is replaced whole, not merged: an info without "openTime" leaves the mode data
    // without it.
    if (command.contains("info")) m_info = command["info"];
    if (command.contains("contacts")) m_contacts = command["contacts"];
    if (command.contains("users")) m_users = command["users"];
    // An absent key keeps the present address, while null, or anything else that is no string,
    // clears it.
    if (command.contains("qrCodeUrl"))
        m_qrCodeUrl = command["qrCodeUrl"].is_string()
                          ? std::optional<std::string>(command["qrCodeUrl"].get<std::string>())
                          : std::nullopt;
    return {{"ok", true}};
}

}  // namespace velorin_tools
