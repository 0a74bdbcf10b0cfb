/*
 * Sends the bound action's complete JSON as one message; unbound, nothing goes out.
 */
#include "core/action/command_action_sender.h"

#include "core/action/base_action.h"

namespace VLCore {

void CommandActionSender::send() {
    if (m_action) sendMessage(m_action->toJson().toString());
}

}  // namespace VLCore
