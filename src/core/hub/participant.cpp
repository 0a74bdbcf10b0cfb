/*
 * Fills a participant from one JSON object and guards the session id, which is copied out and
 * replaced under a lock because other threads change it.
 */
#include "core/hub/participant.h"

#include "core/json_data.h"

namespace VLCore {

bool Participant::fromJson(const JsonData& data) {
    // These strings have no lock, so fill a participant before sharing it.
    m_accountId = data.getString("accountId");
    m_nickName = data.getString("nickName");
    m_headPic = data.getString("headPic");
    m_privilege = data.getInt("privilege");
    m_online.store(data.getInt("isOnline"));
    setSessionId(data.getString("sessionId"));
    return true;
}

std::string Participant::getSessionId() const {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    return m_sessionId;
}

void Participant::setSessionId(std::string sessionId) {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    m_sessionId = std::move(sessionId);
}

}  // namespace VLCore
