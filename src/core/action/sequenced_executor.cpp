#include "core/action/sequenced_executor.h"

#include "core/action/sequenced_action.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"

namespace VLCore {

template <typename T>
bool SequencedExecutor<T>::execute() {
    const auto* action = dynamic_cast<const SequencedAction<T>*>(getAction());
    if (!action) return false;
    // Samples behind an end or a cancel belong to no gesture: the replay stops there, so a
    // finished stroke is never reopened and the action leaves its pipe.
    while (getState() != kExecutorFinished && getState() != kExecutorCancelled) {
        const auto sample = action->findSample(getAppliedCount());
        if (!sample) break;
        setState(kExecutorExecuting);
        if (!step(*sample)) break;
    }
    if (getState() == kExecutorExecuting) setState(kExecutorPending);
    return true;
}

template class SequencedExecutor<DataModel::StylusPoint>;
template class SequencedExecutor<DataModel::MatrixData>;

}  // namespace VLCore
