// How the stand-in keeps the meeting's participants and tells their front-ends what happens.
#include "demo_meeting.h"
#include "stand_in_server.h"

#include <algorithm>

namespace velorin_tools {

using json = nlohmann::json;

// Answers the demo paths; an empty result lets serve try its next handler. Entering a board and
// getting a session also change what m_events knows.
std::optional<std::string> stand_in_server::on_demo_call(
    const std::string& path, const std::map<std::string, std::string>& values) {
    auto value = [&](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    if (path == "/Demo/board") {
        // The entry is told before the topic is read for the reply below.
        tell(m_events.entered(value("topicId"), value("accountId")));
        m_pagedTopics.insert(value("topicId"));
    }
    const auto reply = demo_reply(path, values, m_events.topic(value("topicId")));
    // The new session's id is found just in the reply text, so it is read back from there to tie
    // it to the account.
    if (reply && path == "/Demo/session")
        m_events.session_issued(json::parse(*reply)["result"].value("sessionId", ""),
                                value("accountId"));
    return reply;
}

void stand_in_server::on_meeting_front_end(const std::shared_ptr<peer>& client,
                                           const std::string& account) {
    // Out of m_peers, the connection gets no board or chat relays and is no target of control's
    // pushes.
    m_peers.erase(client);
    m_meetingFrontEnds[client] = account;
}

void stand_in_server::tell(const std::vector<meeting_events::notice>& notices) {
    for (const auto& notice : notices) {
        // Recorded once per notice, even when no addressed account is connected; several
        // connections of one account each get it.
        record({{"kind", "meetingNotice"}, {"to", notice.to}, {"frame", notice.frame}});
        for (const auto& [client, account] : m_meetingFrontEnds)
            if (std::find(notice.to.begin(), notice.to.end(), account) != notice.to.end())
                client->send(json{{"meetingNotice", notice.frame}}.dump());
    }
}

}  // namespace velorin_tools
