#pragma once

#include "core/action/base_executor.h"

#include <memory>

namespace VLCore {

namespace Command {
class UICommand;
}

class CommandAction;

// Turns a received board command back into a UI command with broadcast off, so the change is
// made on the views here without being sent again. It touches no view itself: the UI command
// runs at the next repaint on the render thread.
class CommandExecutor : public BaseExecutor {
public:
    // Posts the command (a code this client does not map posts kind 0, which does nothing);
    // finished.
    bool execute() override;

    // The UI command of a received command action: its target, broadcast off, the kind and
    // parameter its code maps to (kind 0 for a code this client does not map).
    static std::shared_ptr<Command::UICommand> toUICommand(const CommandAction& action);
};

}  // namespace VLCore
