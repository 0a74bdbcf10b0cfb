#pragma once

#include <string>

namespace VLCore {

class BaseAction;

// Turns one local action into wire messages on the sync thread. The action owns its sender; the
// sender's pointer back to the action is valid as long as the sender lives.
class BaseActionSender {
public:
    virtual ~BaseActionSender() = default;

    virtual bool bind(BaseAction* action) {
        m_action = action;
        return true;
    }
    virtual void send() = 0;
    virtual bool isFinished() { return m_finished; }
    // Every sample collected so far has gone out (only sequence senders can tell).
    virtual bool allSent() { return false; }
    // How many messages this sender has handed on: the sync thread's sign of progress.
    int messageCount() const { return m_messageCount; }

protected:
    // Hands one message text to the data hub; the result is not looked at.
    void sendMessage(const std::string& text);

    BaseAction* m_action = nullptr;
    bool m_finished = false;

private:
    int m_messageCount = 0;
};

}  // namespace VLCore
