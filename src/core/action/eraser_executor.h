#pragma once

#include "core/action/base_executor.h"

namespace VLCore {

// Removes the strokes a received eraser pass erased, batch by batch as its messages arrive;
// the path itself is not replayed. Runs with the action's samples lock held.
class EraserExecutor : public BaseExecutor {
public:
    bool bind(BaseAction* action) override;
    // Done once the message without "hasMoreData" has been merged and its strokes removed.
    bool execute() override;
};

}  // namespace VLCore
