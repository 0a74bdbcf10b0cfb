#pragma once

#include "core/pipeline/base_filter.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace VLCore {

class ActionPipe;
class BaseAction;

// The last filter of the remote chain: files every received action in the pipe of its sender,
// where the executor pool finds it. Lock order: the hub's mutex, then a pipe's, then an
// action's samples lock; never the reverse.
class ActionHub : public BaseFilter {
public:
    using Pipes = std::map<std::string, std::shared_ptr<ActionPipe>>;

    ActionHub() = default;

    // The datum must be an ActionData (std::bad_cast otherwise); returns route's answer.
    bool process(BaseData* data) override;
    bool accepts(const std::shared_ptr<BaseFilter>& next) override { return acceptsExactly(next); }
    int inputType() const override { return kDataAction; }
    int outputType() const override { return kDataAction; }

    // False for a repeat of the sender's newest waiting action, and for an action its sender's
    // full pipe drops (logged once per sender). A fragment is merged into its sender's pipe, or
    // dropped when the sender has none; either way true.
    bool route(std::shared_ptr<BaseAction> action);
    // The pipe of the key; made when missing and create is true.
    std::shared_ptr<ActionPipe> findPipe(const std::string& key, bool create);

    // Called under the hub's mutex each time an action or fragment is filed: the executor pool
    // wakes from its idle wait instead of sleeping it out. Empty to stop.
    void setArrivalListener(std::function<void()> listener);

    // The executor pool holds the mutex for a whole pass over the pipes.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    // Only while the mutex is held.
    Pipes& pipes() { return m_pipes; }

private:
    // Tells the listener about a filed action.
    void announceArrival();

    // Tells the log, the first time only, that the sender's backlog is full.
    void logFlood(const std::string& key);

    Pipes m_pipes;
    // Senders whose full pipe was logged.
    std::set<std::string> m_floodsLogged;
    std::function<void()> m_arrivalListener;
    std::mutex m_mutex;
};

}  // namespace VLCore
