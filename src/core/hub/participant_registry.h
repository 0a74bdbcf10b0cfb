#pragma once

#include "core/guid.h"
#include "core/hub/participant.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace VLCore {

class JsonData;

// The people of the current meeting by account id, fed by the session's lists and notices and
// by the video conference, read by the command notices and the badges. Used from the session's,
// the video conference's, the executor's and the GUI thread: the map, the participants' state
// and the listener change under the mutex, and the listener is called through a copy outside it.
class ParticipantRegistry {
public:
    using Listener = std::function<void(std::string, ParticipantEvent, std::string)>;

    static ParticipantRegistry& instance();

    ParticipantRegistry(const ParticipantRegistry&) = delete;
    ParticipantRegistry& operator=(const ParticipantRegistry&) = delete;

    // The message's "invitees" (or "attendees") list goes to the application as compact text,
    // then each new account is added. An element that is not a whole participant raises type
    // error 302; those before it stay added. The attendees, who come with the meeting, make the
    // roster known.
    void mergeInvitees(const JsonData& message);
    void mergeAttendees(const JsonData& message);
    // Removes the accounts listed under "attenders" (strings, else type error 302).
    void mergeAttenders(const JsonData& message);

    // A registered account keeps its participant. A missing picture is asked for.
    void addParticipant(std::shared_ptr<Participant> participant);
    void removeParticipant(std::string accountId);
    // Creates an unknown account first; events 1 to 6 change its state, tell the application
    // of online changes and call the listener (5 and 6 only while its microphone is on).
    void updateParticipantState(std::string accountId, ParticipantEvent event,
                                std::string sessionId);
    std::shared_ptr<Participant> findParticipant(std::string accountId);
    // The last in account order with that session id.
    std::shared_ptr<Participant> findBySessionId(std::string sessionId);

    // The cached picture of a registered account, "" (and the download asked for) when missing.
    std::string getAvatarPath(const std::string& accountId);
    // The picture's file in the cache folder, "" when it is missing or empty (an empty one is
    // deleted so that it is fetched again).
    std::string getAvatarFile(std::string pictureAddress);

    // Whether an action may come from the sender: while the meeting's roster is unknown anyone
    // may, once it is known only an account named since (who leaves stays named: what the meeting
    // relays on behalf of one who left still comes under that name).
    bool mayBeSender(const Guid& sender);
    // A new session's meeting names its own roster: until it does, anyone may send.
    void forgetRoster();

    // Replaces the listener; an empty function removes it.
    void setListener(Listener listener);

private:
    ParticipantRegistry() = default;

    void mergeParticipants(const JsonData& message, const char* key, void (*notify)(std::string));
    void requestAvatar(const std::string& accountId, const std::string& pictureAddress);

    std::map<std::string, std::shared_ptr<Participant>> m_participants;
    // Every account named since the roster was forgotten, in the form senders are written in.
    std::set<Guid> m_named;
    bool m_rosterKnown = false;
    Listener m_listener;
    std::mutex m_mutex;
};

}  // namespace VLCore
