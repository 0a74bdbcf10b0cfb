/*
 * Carries one board command as a code and a text parameter on top of the base action's JSON.
 * fromJson and toJson use the same keys for both, and prepareSender binds a sender that puts the
 * whole action into one message.
 */
#include "core/action/command_action.h"

#include "core/action/command_action_sender.h"

namespace VLCore {

CommandAction::CommandAction() {
    setPacketType(kPacketCommand);
    // The whole command fits one message, so nothing is split and nothing follows.
    setFragment(false);
    setHasMoreData(false);
}

bool CommandAction::fromJson(const JsonData& data) {
    // When the base refuses the header, code and parameter keep their former values.
    if (!BaseAction::fromJson(data)) return false;
    setTargetId(Guid(data.getString("targetId")));
    m_commandCode = data.getInt("CommandCode");
    m_commandParameter = data.getString("CommandParameter");
    setPageId(Guid(data.getString("pageId")));
    return true;
}

JsonData CommandAction::toJson() {
    JsonData json = BaseAction::toJson();
    json.value()["CommandCode"] = m_commandCode;
    json.value()["CommandParameter"] = m_commandParameter;
    return json;
}

void CommandAction::prepareSender() {
    bindSender(std::make_shared<CommandActionSender>());
}

void CommandAction::setCommandParameter(int parameter) {
    m_commandParameter = std::to_string(parameter);
}

std::shared_ptr<CommandAction> makeCommandAction() {
    return std::make_shared<CommandAction>();
}

}  // namespace VLCore
