/*
 * Translates a received command action into a UI command and posts it to the board. execute does
 * this in one pass and is finished afterwards, even when there is no board to post to; only a
 * missing action makes it fail.
 */
#include "core/action/command_executor.h"

#include "core/action/command_action.h"
#include "core/command/ui_command.h"
#include "core/hub/channel_board.h"
#include "core/number_text.h"

namespace VLCore {

bool CommandExecutor::execute() {
    const auto* action = static_cast<const CommandAction*>(getAction());
    if (!action) return false;
    if (const auto board = getChannelBoard()) board->postUICommand(toUICommand(*action));
    setState(kExecutorFinished);
    return true;
}

std::shared_ptr<Command::UICommand> CommandExecutor::toUICommand(const CommandAction& action) {
    auto command = std::make_shared<Command::UICommand>();
    command->setTargetId(action.getTargetId());
    command->setBroadcast(false);
    switch (action.getCommandCode()) {
        case kCommandDeleteWidget:
            command->setType(Command::kDeleteWidget);
            command->setParameter(action.getCommandParameter());
            break;
        case kCommandDocumentPage:
            command->setType(Command::kGoToPage);
            // The parameter travels as text, while the page command takes a number.
            command->setIntParameter(leadingInt(action.getCommandParameter()));
            break;
        case kCommandBackground:
            command->setType(Command::kSetBackground);
            command->setParameter(action.getCommandParameter());
            break;
        case kCommandClearPage:
            command->setType(Command::kClearPage);
            break;
        // Page change, insert and delete (codes 9, 10 and 11) also end here: the command is still
        // posted, with its target but without a kind or parameter.
        default:
            break;
    }
    return command;
}

}  // namespace VLCore
