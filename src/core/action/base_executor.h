#pragma once

#include "core/clock.h"
#include "core/guid.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace VLCore::DataModel {
class BaseModel;
}

namespace VLRender::View {
class BaseView;
class MarkableView;
}  // namespace VLRender::View

namespace VLCore {

class BaseAction;

// Where an executor stands: pending between calls, executing while it works through samples,
// then finished or cancelled (both count as done).
enum ExecutorState {
    kExecutorPending = 0,
    kExecutorExecuting = 1,
    kExecutorFinished = 2,
    kExecutorCancelled = 3,
};

// Applies one received action to the board's views, on the executor pool's thread. A sequenced
// action is replayed at the pace it was recorded: the clock starts at its first sample and a
// sample is due once as much wall-clock time has passed as the sender took to reach it, each
// pause counted as at most kMaxReplayGap and times going backwards as no pause.
class BaseExecutor {
public:
    // A sample may be applied this many milliseconds early: about one frame.
    static constexpr int64_t kLookahead = 16;

    BaseExecutor() = default;
    virtual ~BaseExecutor() = default;
    BaseExecutor(const BaseExecutor&) = delete;
    BaseExecutor& operator=(const BaseExecutor&) = delete;

    // Applies what is due of the action.
    virtual bool execute() = 0;
    // Not owned: the action owns its executor.
    virtual bool bind(BaseAction* action);
    virtual void cancel() { setState(kExecutorCancelled); }
    virtual void finish() { setState(kExecutorFinished); }
    virtual void enablePacing() { m_pacing = true; }
    // Actions of the same sender wait behind this one: what is left of it is applied at once,
    // since replaying a backlog at its recorded pace would never catch up. The clock still
    // runs for the stall test.
    void catchUp();
    virtual void setTarget(std::weak_ptr<VLRender::View::BaseView> target) {
        m_target = std::move(target);
    }
    virtual void startClock(int64_t baseTime);
    // A due sample moves the replay on: the next one is measured from it. Before the clock
    // started, any sample is due and starts it, so a time ahead of ours never holds the replay.
    virtual bool isDue(int64_t sampleTime);
    // The board's current page when id names it, else the page's child of that id.
    virtual std::shared_ptr<DataModel::BaseModel> findTarget(const Guid& id);

    int getState() const { return m_state; }
    void setState(int state) { m_state = state; }
    // Milliseconds since the clock started; since 1970 while it has not.
    int64_t elapsed() const { return now() - m_startTime; }
    bool isClockStarted() const { return m_clockStarted; }
    bool isPacing() const { return m_pacing && !m_catchingUp; }
    // Samples (or strokes) applied so far: how the pool tells a pass that did work.
    unsigned getAppliedCount() const { return m_applied; }
    // Milliseconds since 1970 by default; tests replay on a clock of their own.
    void setClock(TickClock clock) { m_clock = std::move(clock); }

protected:
    BaseAction* getAction() const { return m_action; }
    std::shared_ptr<VLRender::View::BaseView> getTarget() const { return m_target.lock(); }
    // The target as the ink view it is for the drawing and eraser executors.
    std::shared_ptr<VLRender::View::MarkableView> getMarkableTarget() const;
    // Makes the ink of the main screen's view of the id the target, that view brought to the
    // front unselected; false when there is no main screen or no such view (logged when a
    // failure text is given for each).
    bool bindMarkableTarget(const Guid& id, const char* noScreenLog, const char* noViewLog);
    void countApplied() { ++m_applied; }
    int64_t now() const { return m_clock() / kTicksPerMillisecond; }

private:
    bool m_pacing = false;
    // Set once for good: a later bind that enables pacing again does not slow it down.
    bool m_catchingUp = false;
    // The latest sample time the replay reached, and when it was due (ms after the start).
    int64_t m_reachedTime = 0;
    int64_t m_reachedAt = 0;
    std::atomic<int> m_state{kExecutorPending};
    BaseAction* m_action = nullptr;
    std::weak_ptr<VLRender::View::BaseView> m_target;
    int64_t m_startTime = 0;
    bool m_clockStarted = false;
    unsigned m_applied = 0;
    TickClock m_clock = nowTicks;
};

}  // namespace VLCore
