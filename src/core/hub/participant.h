#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace VLCore {

class JsonData;

// What happened to a participant, as the session and the video conference report it.
enum class ParticipantEvent : int {
    Online = 1,
    Offline = 2,
    MicOn = 3,
    MicOff = 4,
    Speaking = 5,
    NotSpeaking = 6,
};

// A person of the current meeting, keyed by account id. The identity read from the server's
// lists does not change; session id, online state and microphone change on the session's and
// the video conference's threads while others read them.
class Participant {
public:
    virtual ~Participant() = default;

    // "accountId", "nickName", "headPic" (strings), "privilege", "isOnline" (numbers) and
    // "sessionId" (string), in that order; a missing or mistyped member raises type error 302
    // after the ones before it were read.
    bool fromJson(const JsonData& data);

    const std::string& getAccountId() const { return m_accountId; }
    const std::string& getNickName() const { return m_nickName; }
    const std::string& getHeadPic() const { return m_headPic; }
    int getPrivilege() const { return m_privilege; }
    std::string getSessionId() const;
    int getIsOnline() const { return m_online.load(); }
    bool isMicOn() const { return m_micOn.load(); }

    void setAccountId(std::string accountId) { m_accountId = std::move(accountId); }
    void setSessionId(std::string sessionId);
    void setIsOnline(int online) { m_online.store(online); }
    void setMicOn(bool on) { m_micOn.store(on); }

private:
    std::string m_accountId;
    std::string m_nickName;
    std::string m_headPic;
    mutable std::mutex m_sessionLock;
    std::string m_sessionId;
    int m_privilege = 0;
    std::atomic<int> m_online{0};
    std::atomic<bool> m_micOn{false};
};

}  // namespace VLCore
