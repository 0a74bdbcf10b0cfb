#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace VLCore {

class BaseAction;

// The received actions of one sender, oldest first, waiting for the executor pool. A later
// message of a long gesture is merged into the newest action instead of being queued, and a page
// takes the place of a page still waiting behind the oldest action: only the last one is shown.
// The pipe knows what its actions hold in memory, for the hub's bound on all pipes together.
class ActionPipe {
public:
    // What push made of an action.
    enum class Filed {
        kQueued,
        // A fragment merged (or dropped when nothing waits), a page or an edit put in the place
        // of the newest waiting one.
        kMerged,
        kReplaced,
        // The newest waiting action once more: dropped.
        kRepeat,
    };

    explicit ActionPipe(std::string key) : m_key(std::move(key)) {}
    virtual ~ActionPipe() = default;

    ActionPipe(const ActionPipe&) = delete;
    ActionPipe& operator=(const ActionPipe&) = delete;

    // A fragment goes into the newest action (which may refuse it; then its samples are lost)
    // and is dropped when nothing waits. An action with the id of the newest waiting one is a
    // repeat, unless both carry their block's whole state and say something else: an edit of the
    // same kind is newer and takes the place of the waiting one, or follows it when the waiting
    // one is the oldest (which may be running); an edit behind its block's placement follows it.
    // A page replaces a newest page that is not the oldest; any other action is queued.
    Filed push(std::shared_ptr<BaseAction> action);
    std::shared_ptr<BaseAction> front() const;
    void pop();
    // Drops every waiting action; the pool lets go of the oldest if it was running it.
    void clear();
    // The newest action when its id is the one given (as text); empty otherwise.
    std::shared_ptr<BaseAction> findLast(const std::string& id) const;
    size_t size() const;
    // What the waiting actions hold, as their heldBytes said when they were filed or grew.
    size_t bytes() const;
    const std::string& getKey() const { return m_key; }

private:
    struct Waiting {
        std::shared_ptr<BaseAction> action;
        size_t bytes = 0;
        // The message of a whole-state action as it came, to tell a repeat from a newer edit
        // without reading an action the pool may be running.
        std::string state;
    };
    // Under the mutex: the newest entry becomes the waiting one.
    void replaceNewest(Waiting waiting);
    static Waiting waitingOf(std::shared_ptr<BaseAction> action);

    const std::string m_key;
    std::deque<Waiting> m_queue;
    size_t m_bytes = 0;
    mutable std::mutex m_mutex;
};

}  // namespace VLCore
