#include "core/action/command_action.h"

#include "core/action/command_action_sender.h"
#include "core/action/command_executor.h"
#include "core/hub/participant.h"

namespace VLCore {

namespace {

// What follows the sender's nickname in a code's notice; null for codes without one.
const char* noticeText(int code) {
    switch (code) {
        case kCommandDeleteWidget:
            return " 删除了资料";
        case kCommandDocumentPage:
            return " 翻了页";
        case kCommandPageChange:
            return " 创建了新页面";
        case kCommandInsertPage:
            return " 插入了新的页";
        case kCommandDeletePage:
            return " 删除了页面";
        case kCommandClearPage:
            return " 清除了页面";
        default:
            return nullptr;
    }
}

}  // namespace

CommandAction::CommandAction() {
    setPacketType(kPacketCommand);
    setFragment(false);
    setHasMoreData(false);
    setExecutor(std::make_shared<CommandExecutor>());
}

bool CommandAction::fromJson(const JsonData& data) {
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

std::string CommandAction::description() {
    const auto sender = getSenderParticipant();
    if (!sender) return BaseAction::description();
    const char* text = noticeText(m_commandCode);
    return text ? sender->getNickName() + text : std::string();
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
