#pragma once

#include <mutex>
#include <set>
#include <string>

namespace mardusk::whiteboard::service {

// Keeps session ids out of the session's log lines. A session id lets anyone act as its
// participant; the log shows only its last 4 characters, in whatever spelling it appears (any
// case, with or without dashes). Ids are learnt from the login and from the "sessionId" and
// "groupId" members of received payloads, which is where the other participants' ids travel.
class session_id_mask {
public:
    // Keeps this many ids: enough for every participant of a meeting, bounded for a long one.
    static constexpr size_t kMaxKnownIds = 4096;

    void learn(const std::string& id);
    // Learns the string value of every "sessionId" and "groupId" member (keys in any case) of a
    // JSON text, as the text spells it: found by their quoted keys in one pass over the text,
    // which is not parsed (the payload's reader parses it anyway). Ids before a syntax error are
    // learnt.
    void learn_from(const std::string& text);
    std::string apply(std::string text) const;

private:
    mutable std::mutex m_lock;
    // Guid ids as 32 lowercase hex digits; other ids as they are.
    std::set<std::string> m_guidIds;
    std::set<std::string> m_plainIds;
};

}  // namespace mardusk::whiteboard::service
