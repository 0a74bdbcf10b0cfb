#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace VLCore {

class BaseAction;

// The received actions of one sender, oldest first, waiting for the executor pool. A later
// message of a long gesture is merged into the newest action instead of being queued, and a page
// takes the place of a page still waiting behind the oldest action: only the last one is shown.
class ActionPipe {
public:
    // Far more than a person makes while the board catches up; what a flooding sender sends
    // past it is dropped, so its backlog stays bounded in memory and in the time to run it.
    static constexpr size_t kMaxWaiting = 256;

    explicit ActionPipe(std::string key) : m_key(std::move(key)) {}
    virtual ~ActionPipe() = default;

    ActionPipe(const ActionPipe&) = delete;
    ActionPipe& operator=(const ActionPipe&) = delete;

    // A fragment goes into the newest action (which may refuse it; then its samples are lost)
    // and is dropped when nothing waits. A page replaces a newest page that is not the oldest
    // (the oldest may be executing); any other action is queued. False when the action was
    // dropped because kMaxWaiting actions wait.
    bool push(std::shared_ptr<BaseAction> action);
    std::shared_ptr<BaseAction> front() const;
    void pop();
    // The newest action when its id is the one given (as text); empty otherwise.
    std::shared_ptr<BaseAction> findLast(const std::string& id) const;
    size_t size() const;
    const std::string& getKey() const { return m_key; }

private:
    const std::string m_key;
    std::deque<std::shared_ptr<BaseAction>> m_queue;
    mutable std::mutex m_mutex;
};

}  // namespace VLCore
