/*
 * Drives the session's join, leave, chat and backpass calls against a scripted HTTP server and
 * checks the exact requests, result codes and topic state that follow. The fixture logs in and
 * clears the server's record, so requestLines() shows only what came after. Overrides then set the
 * reply per path, and nullopt puts the default reply back. Some tests call session() directly,
 * others go through VelorinBusinessInterface, where the hub's topic and the board's command queue
 * must follow the server's answer.
 */
#include "session/session.h"

#include "core/command/base_command.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_service.h"
#include "networking/transfer_client.h"
#include "support/eventually.h"
#include "support/meeting_fixture.h"

#include <gtest/gtest.h>

namespace {

using mardusk::whiteboard::networking::kTransferFailureText;
using mardusk::whiteboard::service::kBackpassFailureText;

const char* const kRestSender = "aaaaaaaa-0000-0000-0000-000000000001";
const char* const kRestSessionId = "bbbbbbbb-0000-0000-0000-000000001234";

class SessionRest : public VLTest::MeetingFixture {
protected:
    void SetUp() override {
        MeetingFixture::SetUp();
        loginAs(kRestSender, kRestSessionId);
        // Anything recorded during login would otherwise lead requestLines() and break the tests
        // that compare its front entry or the whole list.
        m_server.command({{"cmd", "clear"}});
    }

    // The request line and body of every recorded request.
    std::vector<std::string> requestLines() {
        std::vector<std::string> lines;
        for (const auto& raw : m_server.requests()) {
            // "POST /x HTTP/1.1", a header and the body "a=1" become "POST /x HTTP/1.1 | a=1". The
            // headers must end in a blank line, since the body is taken from four characters after
            // its start.
            const std::string line = raw.substr(0, raw.find("\r\n"));
            const std::string body = raw.substr(raw.find("\r\n\r\n") + 4);
            lines.push_back(body.empty() ? line : line + " | " + body);
        }
        return lines;
    }
};

TEST_F(SessionRest, JoinAndLeaveReadABooleanState) {
    // A boolean true gives 0, a boolean false gives 7, and a reply without a boolean "state" gives
    // 5. The number 1 does not pass for true. After a refusal the session still holds the new
    // topic id; only result 5 leaves the previous one in place.
    const struct {
        const char* reply;
        int result;
        const char* topicAfter;
    } cases[] = {
        {nullptr, 0, "t1"},
        {R"({"state": false})", 7, "t1"},
        {"", 5, "previous"},
        {R"({"state": 1})", 5, "previous"},
        {R"({"result": true})", 5, "previous"},
    };
    for (const auto& c : cases) {
        // Set again for every row, or a "t1" left by the row before would hide whether this join
        // changed the topic.
        session().set_topic_id("previous");
        m_server.overrideHttp("/Velorin/meeting/join",
                              c.reply ? std::optional<std::string>(c.reply) : std::nullopt);
        EXPECT_EQ(session().join_room("t1"), c.result) << (c.reply ? c.reply : "default");
        EXPECT_EQ(session().topic_id(), c.topicAfter);
    }
    EXPECT_TRUE(logged("session failed:join_room failed.\n"));

    const std::string joinLine = std::string("GET /Velorin/meeting/join?sessionId=") +
                                 kRestSessionId + "&topicId=t1 HTTP/1.1";
    EXPECT_EQ(requestLines().front(), joinLine);

    // A reply that was read clears the topic, refused or not; an unreadable one keeps it.
    const struct {
        // A refused leave gives 8 where a refused join gives 7. The string "true" is no boolean
        // and gives 5, yet the topic is cleared because the reply could be parsed; a join keeps
        // its old topic in the comparable case.
        const char* reply;
        int result;
        const char* topicAfter;
    } leaves[] = {
        {nullptr, 0, ""},
        {R"({"state":false})", 8, ""},
        {R"({"state":"true"})", 5, ""},
        {"", 5, "t1"},
    };
    for (const auto& c : leaves) {
        session().set_topic_id("t1");
        m_server.overrideHttp("/Velorin/meeting/leave",
                              c.reply ? std::optional<std::string>(c.reply) : std::nullopt);
        EXPECT_EQ(session().leave_room(), c.result) << (c.reply ? c.reply : "default");
        EXPECT_EQ(session().topic_id(), c.topicAfter);
    }
    EXPECT_TRUE(logged("session failed:leave_room failed\n"));
}

TEST_F(SessionRest, IdsFromTheHostLinkArePercentEncodedIntoUrls) {
    // Sent raw, this id would add a second topicId parameter to the URL. Encoded, it stays one
    // value, "s%26topicId%3Dx".
    session().set_session_id("s&topicId=x");
    EXPECT_EQ(session().join_room("t 1/\xC3\xA4"), 0);
    // The leave takes its topic from what the join stored. It must be stored raw, or the slash
    // would go out as "%252F" instead of "%2F".
    EXPECT_EQ(session().leave_room(), 0);
    EXPECT_EQ(requestLines(),
              (std::vector<std::string>{
                  "GET /Velorin/meeting/join?sessionId=s%26topicId%3Dx&topicId=t%201%2F%C3%A4 "
                  "HTTP/1.1",
                  "GET /Velorin/meeting/leave?sessionId=s%26topicId%3Dx&topicId=t%201%2F%C3%A4 "
                  "HTTP/1.1"}));
}

TEST_F(SessionRest, TheFacadeEntersOnlyTopicsTheServerAccepted) {
    const auto hub = VLIO::VelorinService::instance().getDataHub();
    m_server.overrideHttp("/Velorin/meeting/join", R"({"state":false})");
    EXPECT_FALSE(VLIO::VelorinBusinessInterface::joinTopic("t1"));
    EXPECT_FALSE(hub->getTopic());
    m_server.overrideHttp("/Velorin/meeting/join", std::nullopt);
    EXPECT_TRUE(VLIO::VelorinBusinessInterface::joinTopic("t1"));
    ASSERT_TRUE(hub->getTopic());

    // Leaving drops the UI commands still queued for the board that goes.
    struct CountingCommand : VLCore::Command::BaseCommand {
        // The command holds a reference to the counter, so the counter has to outlive every run of
        // it.
        explicit CountingCommand(int& runs) : runs(runs) {}
        void execute() override { ++runs; }
        int& runs;
    };
    int runs = 0;
    // Fetched before the leave, so the commands run below are those of the board that was given
    // the command.
    const auto board = VLIO::VelorinService::instance().getChannelBoard();
    board->postUICommand(std::make_shared<CountingCommand>(runs));
    EXPECT_TRUE(VLIO::VelorinBusinessInterface::leaveTopic("t1"));
    board->executeUICommands();
    EXPECT_EQ(runs, 0);
    // With no topic left the facade reports false, although the request still goes out, as the
    // count below shows.
    EXPECT_FALSE(VLIO::VelorinBusinessInterface::leaveTopic("t1"));
    size_t leaves = 0;
    for (const auto& line : requestLines())
        leaves += line.find("/Velorin/meeting/leave") != std::string::npos;
    EXPECT_EQ(leaves, 2u) << "the second leave is still sent";
}

TEST_F(SessionRest, APageSentBeforeTheJoinIsAnsweredShowsOnTheTopicJoinedAgain) {
    const auto hub = VLIO::VelorinService::instance().getDataHub();
    // One unfragmented page, 1 of 1, without widgets: enough for the topic to have a page once it
    // arrives.
    m_server.rememberBoard({{"meetingId", "t1"},
                            {"pageId", "eeeeeeee-0000-4000-8000-000000000001"},
                            {"pageNo", 1},
                            {"pageSum", 1},
                            {"bgColor", "#ffffffff"},
                            {"title", "page"},
                            {"packetType", 4},
                            {"isFragment", false},
                            {"widgets", nlohmann::json::array()}});
    // Both parts are needed, as the hub may have no topic yet, or a topic whose page has not
    // arrived.
    const auto topicShowsPage = [&] {
        const auto topic = hub->getTopic();
        return topic && topic->getPage();
    };
    ASSERT_TRUE(VLIO::VelorinBusinessInterface::joinTopic("t1"));
    ASSERT_TRUE(VLTest::eventually(topicShowsPage));
    // The reconnect's join: the server sends the page well before its answer arrives.
    m_server.overrideHttp("/Velorin/meeting/join", std::nullopt, 1500);
    ASSERT_TRUE(VLIO::VelorinBusinessInterface::joinTopic("t1"));
    EXPECT_TRUE(VLTest::eventually(topicShowsPage));
}

TEST_F(SessionRest, FormsAreSentAsTheServerExpectsThem) {
    // An empty topic still sends its field, as "meetingId=" with nothing after it. backpass_file
    // takes both ids from the session, while the chat calls send the ones they are given.
    session().set_topic_id("");
    session().backpass_file("r1");
    session().join_chat_room("s 1", "room&1");
    EXPECT_EQ(session().leave_chat_room("s1", "room1"), "{\"state\":true}");
    // Capturing starts just before get_chat_list and ends right after it, so output from the other
    // calls does not count.
    testing::internal::CaptureStdout();
    EXPECT_EQ(session().get_chat_list("s1", "room1", "m1"), "{\"state\":true,\"result\":[]}");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no debug print on the console";
    // Fields are joined by "&&", except for the single "&" before messageId. The comparison is
    // exact, so evening out the separators would fail here.
    EXPECT_EQ(
        requestLines(),
        (std::vector<std::string>{
            std::string("POST /Velorin/backpass/file HTTP/1.1 | sessionId=") + kRestSessionId +
                "&&meetingId=&&resourceId=r1",
            "POST /Velorin/chat/joinChatRoom HTTP/1.1 | sessionId=s%201&&chatRoomId=room%261",
            "POST /Velorin/chat/leaveChatRoom HTTP/1.1 | sessionId=s1&&chatRoomId=room1",
            "POST /Velorin/chat/getChatList HTTP/1.1 | sessionId=s1&&chatRoomId=room1&messageId=m1",
        }));
}

TEST_F(SessionRest, FailuresAnswerWithTheFixedTexts) {
    // The two texts are not interchangeable: the backpass one has no space after the colon and
    // ends in 16 spaces instead of 12, hence 80 - 1 + 4 = 83 characters.
    EXPECT_EQ(std::string(kTransferFailureText).size(), 80u);
    EXPECT_EQ(
        std::string(kTransferFailureText),
        "\n                {\n                    \"state\": 0\n                }\n            ");
    EXPECT_EQ(std::string(kBackpassFailureText).size(), 83u);
    EXPECT_EQ(std::string(kBackpassFailureText),
              "\n                {\n                    \"state\":0\n                }\n           "
              "     ");

    // A stalled reply ends at the limit instead of blocking the caller.
    auto limits = VLTest::ampleLimits();
    // The replies below are held for 5000 ms, so the 1000 ms total runs out first in both calls.
    limits.rest.total = std::chrono::milliseconds(1000);
    session().set_limits(limits);
    m_server.overrideHttp("/Velorin/chat/leaveChatRoom", std::nullopt, 5000);
    EXPECT_EQ(session().leave_chat_room("s1", "room1"), kTransferFailureText);
    m_server.overrideHttp("/Velorin/meeting/join", std::nullopt, 5000);
    // The text's state is the number 0, so a timed-out join counts as unreadable (5) and not as
    // refused (7).
    EXPECT_EQ(session().join_room("t1"), 5) << "the failure text has no boolean state";
}

}  // namespace
