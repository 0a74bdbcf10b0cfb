#pragma once

#include "core/action/base_executor.h"
#include "core/action/sequence_data.h"

namespace VLCore {

// The replay shared by the drawing and manipulation executors: each call works through the
// samples not yet applied, in order, until one is not due yet or the gesture ended. Fragments
// merged meanwhile extend what the next call reaches.
template <typename T>
class SequencedExecutor : public BaseExecutor {
public:
    // False without a bound action of samples of T.
    bool execute() override;

protected:
    // Applies (or passes over) one sample and counts it; false leaves it for the next call.
    virtual bool step(const SequenceData<T>& sample) = 0;
};

}  // namespace VLCore
