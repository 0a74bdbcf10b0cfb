#pragma once

#include "core/action/base_action.h"

#include <memory>
#include <string>

namespace VLCore {

// Command codes: what a command action tells the other participants.
enum CommandCode : int {
    kCommandDeleteWidget = 1,
    kCommandDocumentPage = 5,
    kCommandBackground = 7,
    kCommandPageChange = 9,
    kCommandInsertPage = 10,
    kCommandDeletePage = 11,
    kCommandClearPage = 12,
};

// Tells the other participants about a board command (a page turned, added or deleted, a widget
// deleted, the background changed): a code and one text parameter next to the action header,
// sent as one message.
class CommandAction : public BaseAction {
public:
    CommandAction();

    // The header, then "targetId", "CommandCode" (a number; a fraction is cut towards zero),
    // "CommandParameter" and "pageId". A missing or mistyped member raises type error 302.
    bool fromJson(const JsonData& data) override;
    JsonData toJson() override;
    void prepareSender() override;

    int getCommandCode() const { return m_commandCode; }
    void setCommandCode(int code) { m_commandCode = code; }
    const std::string& getCommandParameter() const { return m_commandParameter; }
    void setCommandParameter(const std::string& parameter) { m_commandParameter = parameter; }
    // The number's decimal text.
    void setCommandParameter(int parameter);

private:
    int m_commandCode = 0;
    std::string m_commandParameter;
};

std::shared_ptr<CommandAction> makeCommandAction();

}  // namespace VLCore
