#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velorin_tools {

// The meeting's participants as the service knows them, and what it tells their front-ends, as
// the host-link method frames their programs take: a newcomer, the permission mode, a request to
// speak (to the host only) and its acceptance. A topic's participants are the accounts that
// fetched its demo board, the first its host; sessions are known by the demo logins.
class meeting_events {
public:
    // One frame for the front-ends of these accounts.
    struct notice {
        std::vector<std::string> to;
        nlohmann::json frame;
    };

    // The participants, host first, the permission mode of a topic, whether its board offers
    // live video, and when its meeting opened (milliseconds since the epoch, at the first entry):
    // the same for every participant, whenever they come.
    struct topic_state {
        std::vector<std::string> participants;
        bool permission = false;
        bool live_stream = false;
        std::int64_t opened_ms = 0;
    };

    void session_issued(const std::string& session, const std::string& account);
    // The account takes part in the topic: what those already in it hear.
    std::vector<notice> entered(const std::string& topic, const std::string& account);
    topic_state topic(const std::string& name) const;
    void set_live_stream(const std::string& topic, bool on) { m_topics[topic].live_stream = on; }
    // What a meeting-server call ("/MeetingServer/...") with that form makes the service tell.
    std::vector<notice> called(const std::string& path,
                               const std::map<std::string, std::string>& form);

private:
    struct speaker_request {
        std::string topic;
        std::string account;
    };

    std::vector<notice> requested(const std::string& topic, const std::string& session);
    std::vector<notice> reviewed(int request, bool accepted);
    std::vector<notice> permission_switched(const std::string& topic, bool on);

    std::map<std::string, std::string> m_accounts;
    std::map<std::string, topic_state> m_topics;
    std::map<int, speaker_request> m_requests;
    int m_lastRequest = 0;
};

}  // namespace velorin_tools
