#include "core/action/eraser_executor.h"

#include "core/action/eraser_action.h"
#include "render/view/markable_view.h"

namespace VLCore {

bool EraserExecutor::bind(BaseAction* action) {
    BaseExecutor::bind(action);
    return bindMarkableTarget(action->getTargetId(), nullptr, nullptr);
}

bool EraserExecutor::execute() {
    auto* action = static_cast<EraserAction*>(getAction());
    if (!action) return false;
    // The stall test measures from here: a clock never started would make a pending pass look
    // overdue at once, and the erasure would be dropped as soon as its sender's next action came.
    if (!isClockStarted()) startClock(0);
    setState(kExecutorExecuting);
    auto& erased = action->getErasingResult();
    if (const auto view = getMarkableTarget()) {
        for (; !erased.empty(); erased.pop_front()) {
            view->removeStroke(erased.front());
            countApplied();
        }
    }
    if (action->hasMoreData())
        setState(kExecutorPending);
    else
        finish();
    return true;
}

}  // namespace VLCore
