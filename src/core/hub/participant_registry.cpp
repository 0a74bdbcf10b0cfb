/*
 * Keeps the people of a meeting by account id, beside a set of the ids named since the roster was
 * last forgotten, which mayBeSender consults. List messages add or remove entries, state events
 * change or make them, and avatar lookups lead from a picture address to a file in the cache
 * directory, with a download requested when there is none. One mutex guards the map, the set, the
 * roster flag and the listener; application callbacks and file checks run outside it. A
 * participant's session lock is taken inside that mutex, so keep that order.
 */
#include "core/hub/participant_registry.h"

#include "cache/local_resource_cache.h"
#include "core/file_path.h"
#include "core/hub/data_hub.h"
#include "core/hub/service_bridge.h"
#include "core/json_data.h"
#include "io/app_notify.h"
#include "io/velorin_service.h"

#include <filesystem>

namespace VLCore {

ParticipantRegistry& ParticipantRegistry::instance() {
    static ParticipantRegistry registry;
    return registry;
}

void ParticipantRegistry::mergeParticipants(const JsonData& message, const char* key,
                                            void (*notify)(std::string)) {
    const nlohmann::json list = message.getValue(key);
    // The application gets the whole list before any entry is stored. An entry that fails to parse
    // throws out of the loop, so the ones before it stay and the rest are not read.
    notify(JsonData(list).toString());
    for (const auto& element : list) {
        auto participant = std::make_shared<Participant>();
        participant->fromJson(JsonData(element));
        addParticipant(std::move(participant));
    }
}

void ParticipantRegistry::mergeInvitees(const JsonData& message) {
    mergeParticipants(message, "invitees", notify_invitees);
}

void ParticipantRegistry::mergeAttendees(const JsonData& message) {
    mergeParticipants(message, "attendees", notify_attendees);
    // Locked only after the merge, since addParticipant takes the same mutex. Ids from invitees or
    // state events count too; with no id at all the flag is false and mayBeSender accepts
    // everyone.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_rosterKnown = !m_named.empty();
}

void ParticipantRegistry::mergeAttenders(const JsonData& message) {
    const nlohmann::json list = message.getValue("attenders");
    notify_attenders(JsonData(list).toString());
    // The elements are plain account ids of people to take out. Their ids stay in m_named, so
    // mayBeSender still accepts them.
    for (const auto& element : list) removeParticipant(element.get<std::string>());
}

void ParticipantRegistry::requestAvatar(const std::string& accountId,
                                        const std::string& pictureAddress) {
    // A participant without a picture has nothing to fetch.
    if (pictureAddress.empty()) return;
    if (const auto dataHub = VLIO::VelorinService::instance().getDataHub())
        dataHub->getServiceBridge()->downloadAvatar(accountId, pictureAddress);
}

void ParticipantRegistry::addParticipant(std::shared_ptr<Participant> participant) {
    if (!participant) return;
    if (getAvatarFile(participant->getHeadPic()).empty())
        requestAvatar(participant->getAccountId(), participant->getHeadPic());
    std::lock_guard<std::mutex> guard(m_mutex);
    m_named.insert(Guid(participant->getAccountId()));
    // An existing entry is left alone: someone already online keeps that object, with its session
    // and microphone state, when a later list names them again.
    m_participants.emplace(participant->getAccountId(), std::move(participant));
}

void ParticipantRegistry::removeParticipant(std::string accountId) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_participants.erase(accountId);
}

void ParticipantRegistry::updateParticipantState(std::string accountId, ParticipantEvent event,
                                                 std::string sessionId) {
    Listener listener;
    int online = -1;
    bool callListener = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_named.insert(Guid(accountId));
        // An unknown id gives a null entry here, filled below with an object that knows only its
        // account id.
        auto& participant = m_participants[accountId];
        if (!participant) {
            participant = std::make_shared<Participant>();
            participant->setAccountId(accountId);
        }
        switch (event) {
            case ParticipantEvent::Online:
                participant->setIsOnline(1);
                participant->setSessionId(sessionId);
                participant->setMicOn(true);
                online = 1;
                callListener = true;
                break;
            case ParticipantEvent::Offline:
                participant->setIsOnline(0);
                participant->setSessionId(sessionId);
                online = 0;
                callListener = true;
                break;
            case ParticipantEvent::MicOn:
                participant->setMicOn(true);
                callListener = true;
                break;
            case ParticipantEvent::MicOff:
                participant->setMicOn(false);
                callListener = true;
                break;
            case ParticipantEvent::Speaking:
            case ParticipantEvent::NotSpeaking:
                // Speech counts only with the microphone on: after MicOff, or for someone first
                // heard of through this event, the listener is not called.
                callListener = participant->isMicOn();
                break;
            default:
                break;
        }
        if (callListener) listener = m_listener;
    }
    if (online >= 0) notify_user_online_status(accountId, online, "");
    // Called through a copy with the mutex released, so the listener may call back into the
    // registry, for example findParticipant, without deadlock.
    if (listener) listener(accountId, event, sessionId);
}

std::shared_ptr<Participant> ParticipantRegistry::findParticipant(std::string accountId) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_participants.find(accountId);
    return found == m_participants.end() ? nullptr : found->second;
}

// When several entries share the id, the last in the map's order wins; an empty id matches anyone
// whose session id is empty.
std::shared_ptr<Participant> ParticipantRegistry::findBySessionId(std::string sessionId) {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::shared_ptr<Participant> last;
    for (const auto& entry : m_participants)
        if (entry.second->getSessionId() == sessionId) last = entry.second;
    return last;
}

std::string ParticipantRegistry::getAvatarPath(const std::string& accountId) {
    const auto participant = findParticipant(accountId);
    if (!participant) return std::string();
    std::string path = getAvatarFile(participant->getHeadPic());
    if (path.empty()) requestAvatar(accountId, participant->getHeadPic());
    return path;
}

std::string ParticipantRegistry::getAvatarFile(std::string pictureAddress) {
    const std::string& cacheDir = VLIO::VelorinService::instance().getConfig("CacheDir");
    if (pictureAddress.empty() || cacheDir.empty()) return std::string();
    const std::string path =
        joinPath(cacheDir, VLCache::LocalResourceCache::avatarFileName(pictureAddress));
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::string();
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > 0) return path;
    // Empty or unreadable: fetched again; a file that cannot be deleted is simply not used.
    std::filesystem::remove(path, error);
    return std::string();
}

bool ParticipantRegistry::mayBeSender(const Guid& sender) {
    std::lock_guard<std::mutex> guard(m_mutex);
    return !m_rosterKnown || m_named.count(sender) > 0;
}

void ParticipantRegistry::forgetRoster() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The participants stay. The flag and the set change under one lock, so mayBeSender cannot
    // meet a known roster whose names are already gone.
    m_rosterKnown = false;
    m_named.clear();
}

void ParticipantRegistry::setListener(Listener listener) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_listener = std::move(listener);
}

}  // namespace VLCore
