/*
 * Keeps who has entered each topic and turns meeting-server calls into notices, each pairing the
 * accounts to tell with the JSON frame for them; nothing is sent from here. A request to speak
 * needs its session tied to an account and its topic entered beforehand, or nobody is told. It is
 * then held under a number until the review, which names that number alone and finds the topic and
 * account through it.
 */
#include "meeting_events.h"

#include "form_fields.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace velorin_tools {

namespace {

using json = nlohmann::json;

// Role bit of the presenter; a review status that accepts.
constexpr int kPresenter = 4;
constexpr int kAccepted = 1;

// Both inner lists start with a string, so the json library builds an object from them and not an
// array.
json method(const char* name, json params) {
    return {{"method", name}, {"params", std::move(params)}};
}

}  // namespace

void meeting_events::session_issued(const std::string& session, const std::string& account) {
    m_accounts[session] = account;
}

std::vector<meeting_events::notice> meeting_events::entered(const std::string& topic,
                                                            const std::string& account) {
    topic_state& state = m_topics[topic];
    // Zero marks a topic nobody has entered yet. The entry's existence would not do as a test,
    // since set_live_stream can create the topic first.
    if (state.opened_ms == 0)
        state.opened_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    auto& participants = state.participants;
    // An account that comes back keeps its place, so the host stays at the front, and nobody hears
    // of a newcomer twice.
    if (std::find(participants.begin(), participants.end(), account) != participants.end())
        return {};
    std::vector<notice> told;
    if (!participants.empty())
        told.push_back({participants, method("handle_new_participant", {{"topicId", topic},
                                                                        {"accountId", account},
                                                                        {"nickName", account},
                                                                        {"remark", ""}})});
    // Appended only after the notice has copied the list, so the newcomer is not told of itself.
    participants.push_back(account);
    return told;
}

meeting_events::topic_state meeting_events::topic(const std::string& name) const {
    const auto found = m_topics.find(name);
    // An unknown name gives the default state and leaves no entry behind.
    return found == m_topics.end() ? topic_state() : found->second;
}

std::vector<meeting_events::notice> meeting_events::called(
    const std::string& path, const std::map<std::string, std::string>& form) {
    const std::string topic = form_value(form, "meetingId");
    if (path == "/MeetingServer/meeting/requestMeetingSpeaker")
        return requested(topic, form_value(form, "sessionId"));
    // A number that cannot be read becomes 0, which matches no request because they are counted
    // from 1.
    if (path == "/MeetingServer/meeting/reviewSpeakerRequest")
        return reviewed(std::atoi(form_value(form, "meetingSpeakerRequestId").c_str()),
                        form_value(form, "reviewStatus") == std::to_string(kAccepted));
    if (path == "/MeetingServer/meeting/switchPermission")
        return permission_switched(topic, form_value(form, "on") == "1");
    return {};
}

std::vector<meeting_events::notice> meeting_events::requested(const std::string& topic,
                                                              const std::string& session) {
    const auto account = m_accounts.find(session);
    const auto found = m_topics.find(topic);
    if (account == m_accounts.end() || found == m_topics.end() ||
        found->second.participants.empty())
        return {};
    const int request = ++m_lastRequest;
    m_requests[request] = {topic, account->second};
    // The list keeps the order of entry, so its front is the host.
    const std::string& host = found->second.participants.front();
    return {{{host},
             method("handle_req_for_presenter", {{"topicId", topic},
                                                 {"actionValue", request},
                                                 {"counterIds", json::array({account->second})}})}};
}

std::vector<meeting_events::notice> meeting_events::reviewed(int request, bool accepted) {
    const auto found = m_requests.find(request);
    if (found == m_requests.end()) return {};
    // Copied, because the erase destroys the entry while its topic and account are still needed.
    const speaker_request asked = found->second;
    // Erased whatever the verdict: a second review of the same number finds nothing and tells
    // nobody.
    m_requests.erase(found);
    if (!accepted) return {};
    return {{m_topics[asked.topic].participants,
             method("set_user_role", {{"topicId", asked.topic},
                                      {"actionValue", kPresenter},
                                      {"counterIds", json::array({asked.account})}})}};
}

std::vector<meeting_events::notice> meeting_events::permission_switched(const std::string& topic,
                                                                        bool on) {
    const auto found = m_topics.find(topic);
    if (found == m_topics.end()) return {};
    // Stored as well as told, so that topic() gives the new mode to those who come later.
    found->second.permission = on;
    return {
        {found->second.participants,
         method("set_meeting_permission_mode", {{"topicId", topic}, {"actionValue", on ? 1 : 0}})}};
}

}  // namespace velorin_tools
