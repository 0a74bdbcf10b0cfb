/*
 * Checks that a received command action becomes a UI command for this board and is not sent out
 * again. The first test converts codes directly, and the second runs a whole action through its
 * executor and then through the board.
 */
#include "core/action/command_executor.h"
#include "core/action/command_action.h"
#include "core/command/ui_command.h"
#include "core/hub/channel_board.h"
#include "support/board_json.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

using namespace VLCore;

TEST(CommandExecutors, TurnReceivedCodesIntoQuietUICommands) {
    // Kind 0 stands for codes that convert to a command with no type and no parameters, even when
    // the message carried "4". A page parameter that is not a number becomes 0 instead of failing,
    // while widget id and colour are passed on as text.
    const struct {
        int code;
        const char* parameter;
        int kind;
        int intParameter;
        const char* textParameter;
    } cases[] = {
        {kCommandDeleteWidget, "00000000-0000-0000-0000-000000000042", Command::kDeleteWidget, 0,
         "00000000-0000-0000-0000-000000000042"},
        {kCommandDocumentPage, "12", Command::kGoToPage, 12, ""},
        {kCommandDocumentPage, "x", Command::kGoToPage, 0, ""},
        {kCommandBackground, "#ff336699", Command::kSetBackground, 0, "#ff336699"},
        {kCommandClearPage, "", Command::kClearPage, 0, ""},
        {kCommandPageChange, "4", 0, 0, ""},
        {kCommandInsertPage, "4", 0, 0, ""},
        {kCommandDeletePage, "4", 0, 0, ""},
        {99, "4", 0, 0, ""},
    };
    for (const auto& c : cases) {
        CommandAction action;
        action.setCommandCode(c.code);
        action.setCommandParameter(c.parameter);
        action.setTargetId(Guid(VLTest::idText(7)));
        const auto command = CommandExecutor::toUICommand(action);
        EXPECT_EQ(command->getType(), c.kind) << c.code;
        EXPECT_EQ(command->getIntParameter(), c.intParameter) << c.code;
        EXPECT_EQ(command->getParameter(), c.textParameter) << c.code;
        EXPECT_EQ(command->getTargetId(), Guid(VLTest::idText(7)));
        EXPECT_FALSE(command->isBroadcast()) << "made here, it would be sent again";
    }
}

class ReceivedCommands : public VLTest::SessionFixture {};

TEST_F(ReceivedCommands, ExecuteOnceAndSendNothing) {
    const auto action = makeCommandAction();
    action->setCommandCode(kCommandDocumentPage);
    action->setCommandParameter("3");
    ASSERT_TRUE(action->getExecutor());
    // The executor is prepared before it runs, and both steps have to succeed.
    EXPECT_TRUE(action->prepareExecutor());
    EXPECT_TRUE(action->execute());
    EXPECT_TRUE(action->isExecuted());
    // The board's UI commands run before the check, so a message sent during that step would be
    // caught too.
    getChannelBoard()->executeUICommands();
    EXPECT_TRUE(session().actions().empty());
}
