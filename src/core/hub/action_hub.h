#pragma once

#include "core/guid.h"
#include "core/pipeline/base_filter.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace VLCore {

class ActionPipe;
class BaseAction;
namespace Log {
class Logger;
}

// The last filter of the remote chain: files every received action in the pipe of its sender,
// where the executor pool finds it. What waits in all pipes together is bounded in memory: past
// the bound the sender holding the most waiting has its waiting actions dropped, the others'
// kept, and the meeting is asked for its page again, whose document holds what was dropped. The
// page is asked for at most once a period, whatever the cause: a flood costs its sender its own
// work, and every other participant at most one page load a period. Once the meeting's roster is
// known, an action from a sender it does not name is dropped: claimed names cannot multiply the
// pipes. Lock order: the hub's mutex, then the participant registry's or a pipe's, then an action's
// samples lock; never the reverse.
class ActionHub : public BaseFilter {
public:
    using Pipes = std::map<std::string, std::shared_ptr<ActionPipe>>;

    // Far beyond what honest senders get ahead of a board by (a burst of thousands of strokes
    // after a reconnect is a few megabytes), far below what would strain the machine.
    static constexpr size_t kMaxWaitingBytes = size_t{64} << 20;
    // The page is asked for at most once in this time; an ask due sooner waits until it passed.
    // A page load costs every receiver up to a second at ten thousand strokes.
    static constexpr std::chrono::seconds kPageRequestPeriod{10};
    // Dropped senders remembered in case the meeting names them later: a newcomer's first actions
    // may come before the notice of its joining. Beyond a few, the oldest are forgotten.
    static constexpr size_t kRememberedUnnamed = 64;

    ActionHub() = default;

    // The datum must be an ActionData (std::bad_cast otherwise); returns route's answer.
    bool process(BaseData* data) override;
    bool accepts(const std::shared_ptr<BaseFilter>& next) override { return acceptsExactly(next); }
    int inputType() const override { return kDataAction; }
    int outputType() const override { return kDataAction; }

    // False for a repeat of the sender's newest waiting action, and for an action from a sender
    // the meeting does not name (pages excepted, which the meeting sends itself); a newer edit of
    // a block takes the place of the waiting one. A fragment is merged into its sender's pipe, or
    // dropped when the sender has none; either way true. Once a dropped sender is named, the
    // page is asked for again: its document holds what was dropped.
    bool route(std::shared_ptr<BaseAction> action);
    // Drops every waiting action: the board left the page they belong to (it left, entered
    // again or lost its session), and a replay of an open gesture must not merge into it.
    void clear();
    // The pipe of the key; made when missing and create is true.
    std::shared_ptr<ActionPipe> findPipe(const std::string& key, bool create);

    // Called, without the hub's mutex, when the waiting actions outgrew the bound and were
    // dropped, or a dropped sender was named: it asks the meeting for the page shown. Empty:
    // nobody asks.
    void setPageRequester(std::function<void()> requester);
    // Asks for the page shown, within the same bound per period as every other cause: what this
    // board sent again after a loss is to be seen as the meeting took it.
    void askForPage();
    // For tests: the bound in bytes instead of kMaxWaitingBytes.
    void setByteLimit(size_t bytes);
    // For tests: the clock that paces the asks for the page.
    void setClock(std::function<std::chrono::steady_clock::time_point()> clock);

    // Called under the hub's mutex each time an action or fragment is filed: the executor pool
    // wakes from its idle wait instead of sleeping it out. Empty to stop.
    void setArrivalListener(std::function<void()> listener);

    // The executor pool holds the mutex for a whole pass over the pipes.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    // Only while the mutex is held.
    Pipes& pipes() { return m_pipes; }

private:
    // Under the mutex.
    std::shared_ptr<ActionPipe> pipeLocked(const std::string& key, bool create);
    size_t waitingBytesLocked() const;
    void clearLocked();
    // Under the mutex, after an action was filed: while the bound is passed, the waiting actions
    // of the sender holding the most are dropped. True when any were.
    bool overflowLocked();
    // Under the mutex: an ask for the page is owed; whether it is to be made now (noted so).
    bool askPageLocked();
    // Under the mutex: whether an ask owed earlier is to be made now.
    bool owedAskDueLocked();
    // Whether the sender may send; an unnamed one is remembered. Takes the mutex.
    bool admit(const Guid& sender);
    // Under the mutex: whether a remembered sender was named since, forgetting those named.
    bool unnamedWereNamedLocked();
    static std::shared_ptr<Log::Logger> defaultLogger();

    Pipes m_pipes;
    size_t m_byteLimit = kMaxWaitingBytes;
    std::function<void()> m_pageRequester;
    std::function<std::chrono::steady_clock::time_point()> m_clock = std::chrono::steady_clock::now;
    // When the page was last asked for; none before the first ask.
    std::optional<std::chrono::steady_clock::time_point> m_lastAsk;
    // An ask was made and its page has not come yet: the page drops what was filed before it.
    bool m_pageAwaited = false;
    // An ask fell within the period of the last one: it is made once the period passed.
    bool m_askOwed = false;
    std::function<void()> m_arrivalListener;
    std::deque<Guid> m_unnamed;
    std::mutex m_mutex;
};

}  // namespace VLCore
