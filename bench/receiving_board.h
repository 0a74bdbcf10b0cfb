#pragma once

#include "core/hub/action_executor_pool.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>

namespace VLCore {
class ActionHub;
class ActionPipe;
class JsonFilter;
}  // namespace VLCore

namespace VLBench {

class TargetFilter;

// An initialised engine showing a page, and the remote chain (JSON, then the action) into an
// action hub whose executor pool draws every received stroke on that page's ink view. The pool
// runs pass by pass on the caller's thread (execute), or on its worker (startWorker). Paced,
// replays keep their samples' times as on a shown page; otherwise every sample present is
// applied in the pass that reaches it.
class ReceivingBoard {
public:
    // The sender whose pipe pending() watches.
    ReceivingBoard(const std::string& sender, bool paced);
    ~ReceivingBoard();

    // Strokes land on an empty page again.
    void freshView();
    // One message text into the chain, on the caller's thread.
    void receive(const std::string& text);
    // Passes of the pool until the sender's actions are all drawn.
    void execute();
    void startWorker();
    // The sender's actions not yet drawn.
    size_t pending() const;

private:
    VLTest::TempDir m_dir;
    std::shared_ptr<VLCore::ActionHub> m_hub;
    std::shared_ptr<VLCore::JsonFilter> m_first;
    std::shared_ptr<TargetFilter> m_target;
    std::shared_ptr<VLCore::ActionPipe> m_pipe;
    VLCore::ActionExecutorPool m_pool;
};

}  // namespace VLBench
