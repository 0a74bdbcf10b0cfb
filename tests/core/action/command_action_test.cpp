/*
 * Checks that command actions write and read their code and parameter on top of the common header,
 * and how they are sent and described. Test input is built as JSON and read through fromJson(), or
 * set directly and written with toString(). The description joins the name registered for the
 * sender with a text chosen by the code, so the participant has to be in the registry before it is
 * asked for.
 */
#include "core/action/command_action.h"
#include "core/guid.h"
#include "core/hub/participant_registry.h"
#include "core/json_data.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

namespace {

const char* const kNoId = "00000000-0000-0000-0000-000000000000";

// Code and parameter are passed as raw JSON values, so a case can put a number, text or null where
// another type is expected.
json received(json code, json parameter) {
    return json{{"packetType", 11},
                {"_id", "0123456789abcdef0123456789abcdef"},
                {"meetingId", "room"},
                {"senderId", "11111111-2222-3333-4444-555555555555"},
                {"sessionId", "66666666-7777-8888-9999-aaaaaaaaaaaa"},
                {"pageId", "bbbbbbbb-cccc-dddd-eeee-ffffffffffff"},
                {"targetId", "12345678-1234-1234-1234-123456789abc"},
                {"isFragment", false},
                {"hasMoreData", false},
                {"CommandCode", std::move(code)},
                {"CommandParameter", std::move(parameter)}};
}

// A new action is read on each call, so a failed read leaves nothing behind for the next case. An
// empty result means that no type error was thrown.
std::string typeErrorOf(const json& value) {
    try {
        makeCommandAction()->fromJson(JsonData(value));
    } catch (const json::type_error& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(CommandAction, UnfilledWritesCodeZeroAnEmptyParameterAndNullIds) {
    const json written = json::parse(makeCommandAction()->toString());
    EXPECT_EQ(written["packetType"], 11);
    EXPECT_EQ(written["CommandCode"], 0);
    EXPECT_EQ(written["CommandParameter"], "");
    EXPECT_EQ(written["isFragment"], false);
    EXPECT_EQ(written["hasMoreData"], false);
    for (const char* key : {"_id", "senderId", "sessionId", "pageId", "targetId"})
        EXPECT_EQ(written[key], kNoId) << key;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(
        makeCommandAction()->toString().rfind("{\"CommandCode\":0,\"CommandParameter\":\"\",", 0),
        0u)
        << "compact, keys in byte order: upper case first";
}

TEST(CommandAction, ReadsBackWhatItWrote) {
    const auto sent = makeCommandAction();
    // Fills in the header ids first. The code 9 and parameter "4" are then replaced by the
    // setters.
    ASSERT_TRUE(sent->fromJson(JsonData(received(9, "4"))));
    sent->setCommandCode(kCommandInsertPage);
    // A whole number is stored as its decimal text, so the parameter stays a string in the JSON
    // and comes back as "-12".
    sent->setCommandParameter(-12);
    const auto back = makeCommandAction();
    ASSERT_TRUE(back->fromString(sent->toString()));
    EXPECT_EQ(back->getCommandCode(), kCommandInsertPage);
    EXPECT_EQ(back->getCommandParameter(), "-12");
    EXPECT_EQ(back->getId().str(), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(back->getTargetId().str(), "12345678-1234-1234-1234-123456789abc");
    EXPECT_EQ(back->getPageId().str(), "bbbbbbbb-cccc-dddd-eeee-ffffffffffff");
    EXPECT_EQ(back->getPacketType(), kPacketCommand);
    // Comparing the full text also covers the header members that are not checked one by one
    // above.
    EXPECT_EQ(back->toString(), sent->toString());
}

TEST(CommandAction, CodeMustBeANumberAndFractionsAreCut) {
    const auto action = makeCommandAction();
    ASSERT_TRUE(action->fromJson(JsonData(received(5.9, "12"))));
    EXPECT_EQ(action->getCommandCode(), 5);
    // Cut towards zero, so -5.9 becomes -5, not -6.
    ASSERT_TRUE(action->fromJson(JsonData(received(-5.9, ""))));
    EXPECT_EQ(action->getCommandCode(), -5);

    EXPECT_EQ(typeErrorOf(received("5", "")),
              "[json.exception.type_error.302] type must be number, but is string");
    EXPECT_EQ(typeErrorOf(received(json(), "")),
              "[json.exception.type_error.302] type must be number, but is null");
    // The reader is stricter than the setter: a number is fine for setCommandParameter(), but in a
    // message the parameter has to be text.
    EXPECT_EQ(typeErrorOf(received(1, 12)),
              "[json.exception.type_error.302] type must be string, but is number");
    json missing = received(1, "");
    // A missing member fails with the same message as an explicit null, so the two cannot be told
    // apart from the error.
    missing.erase("CommandParameter");
    EXPECT_EQ(typeErrorOf(missing),
              "[json.exception.type_error.302] type must be string, but is null");
}

TEST(CommandAction, PreparedActionSendsItselfAsOneMessage) {
    const auto action = makeCommandAction();
    EXPECT_EQ(action->getSender(), nullptr);
    // No sender exists until this call. Code that sends a new command has to make it first, since
    // sending without a sender does nothing.
    action->prepareSender();
    ASSERT_NE(action->getSender(), nullptr);
    EXPECT_TRUE(action->isSent()) << "one message: finished from the start";
}

TEST(CommandAction, TheNoticeNamesTheRegisteredSenderAndWhatTheCodeDid) {
    const Guid sender = newGuid();
    auto wang = std::make_shared<Participant>();
    // The account id is the sender id used by the actions below, which is what links a command to
    // the name. A new id keeps this entry apart from others in the shared registry.
    wang->fromJson(JsonData(json{{"accountId", sender.str()},
                                 {"nickName", "Wang"},
                                 {"headPic", ""},
                                 {"privilege", 0},
                                 {"isOnline", 1},
                                 {"sessionId", ""}}));
    ParticipantRegistry::instance().addParticipant(wang);
    // The text depends on the code alone. Codes 7, 0 and 42 give an empty notice although the
    // sender is known, so callers have to expect an empty one.
    const struct {
        int code;
        const char* notice;
    } cases[] = {
        {1, "Wang 删除了资料"},
        {5, "Wang 翻了页"},
        {7, ""},
        {9, "Wang 创建了新页面"},
        {10, "Wang 插入了新的页"},
        {11, "Wang 删除了页面"},
        {12, "Wang 清除了页面"},
        {0, ""},
        {42, ""},
    };
    for (const auto& c : cases) {
        auto action = makeCommandAction();
        action->setSenderId(sender);
        action->setCommandCode(c.code);
        EXPECT_EQ(action->description(), c.notice) << c.code;
    }
    // Code 12 has a text of its own, so the empty result here comes from the unregistered sender:
    // no notice is made without a name.
    auto stranger = makeCommandAction();
    stranger->setSenderId(newGuid());
    stranger->setCommandCode(12);
    EXPECT_EQ(stranger->description(), "");
}
