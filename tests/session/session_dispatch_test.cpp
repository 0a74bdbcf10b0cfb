#include "session/session.h"

#include "core/hub/participant_registry.h"
#include "core/json_data.h"
#include "core/log/log_gate.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_network_interface.h"
#include "session/message_codec.h"
#include "support/app_notify_recorder.h"
#include "support/meeting_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

using mardusk::whiteboard::service::chat_message_frame;
using mardusk::whiteboard::service::compress_message;
using mardusk::whiteboard::service::register_frame;
using mardusk::whiteboard::service::signal_frame;
using mardusk::whiteboard::service::sync_action_frame;

const char* const kSender = "aaaaaaaa-0000-0000-0000-000000000001";
// The last four digits matter: the log test expects 1234 to stay readable behind the asterisks.
const char* const kSessionId = "bbbbbbbb-0000-0000-0000-000000001234";

// Only the width varies, so the board size notification tells which of the loaded documents it
// came from.
std::string summaries(int width) {
    return R"({"fileGroupId":"g1","width":)" + std::to_string(width) +
           R"(,"height":768,"pageSummariesVOList":[]})";
}

// Every test on this fixture starts registered: the server has already read one text frame, the
// register frame, and the signals already hold "registered". Counts and indexes below include
// both.
class SessionDispatch : public VLTest::MeetingFixture {
protected:
    void SetUp() override {
        MeetingFixture::SetUp();
        loginAs(kSender, kSessionId);
    }
};

// The placeholder-like arguments are plain three-character ids here, and the sizes include them:
// 117 for the register frame is 111 characters of template plus two ids. White space is part of
// the layout, so reindenting a template fails the test.
TEST(SessionFrames, TemplatesHaveTheirExactLayout) {
    EXPECT_EQ(register_frame("%1%", "%2%"),
              "\n            {\n                \"command\": \"register\",\n"
              "                \"params\": [\"%1%\", \"%2%\"]\n            }\n        ");
    EXPECT_EQ(register_frame("%1%", "%2%").size(), 117u);
    EXPECT_EQ(chat_message_frame("%1%", "%2%"),
              "\n                {\n                    \"command\": \"chat_message\",\n"
              "                    \"params\": [\"%1%\", \"%2%\"]\n                }\n"
              "                ");
    EXPECT_EQ(chat_message_frame("%1%", "%2%").size(), 145u);
    EXPECT_EQ(signal_frame("%1%"),
              "\n                {\n                    \"command\": \"signal\",\n"
              "                    \"params\" : [\"%1%\"]\n                }\n                ");
    EXPECT_EQ(signal_frame("%1%").size(), 133u);
    EXPECT_EQ(sync_action_frame("%1%", "%2%", "%3%").size(), 127u);
}

TEST_F(SessionDispatch, SendsEachCommandFrameAndDropsAfterClose) {
    const std::string topic = "cccccccc-0000-0000-0000-000000000001";
    // Set before the action is sent, because the topic is the first parameter of its frame.
    session().set_topic_id(topic);
    EXPECT_EQ(session().send_action("{\"a\":1}"), 0);
    EXPECT_EQ(VLIO::VelorinBusinessInterface::sendChatMessage(kSessionId, "{\"c\":1}"), 1);
    // Signal calls return 0 here and again after the logout, so their result does not tell whether
    // the frame left. A chat message does tell: 1 here, 0 then.
    EXPECT_EQ(VLIO::VelorinBusinessInterface::sendSignal("offer"), 0);
    VLIO::VelorinNetworkInterface::sendEmptyMessage();
    // Four text frames are the register frame from SetUp and the three sent above; the empty
    // message arrives as a ping and is counted apart.
    ASSERT_TRUE(m_server.waitForCount("text", 4));
    ASSERT_TRUE(m_server.waitForCount("ping", 1));
    // Packing the same texts again can be compared with what was sent because compress_message
    // gives the same output for the same text.
    EXPECT_EQ(m_server.texts("text"),
              (std::vector<std::string>{
                  register_frame(kSessionId, kSender),
                  sync_action_frame(topic, kSessionId, compress_message("{\"a\":1}")),
                  chat_message_frame(kSessionId, compress_message("{\"c\":1}")),
                  signal_frame(compress_message("offer"))}));

    VLIO::VelorinBusinessInterface::logout();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:10:10"));
    EXPECT_EQ(session().send_signal("late"), 0);
    EXPECT_EQ(VLIO::VelorinBusinessInterface::sendChatMessage(kSessionId, "{\"late\":1}"), 0)
        << "a chat message that cannot leave says so";
    VLIO::VelorinNetworkInterface::sendEmptyMessage();
    // The counts are taken only once the server has recorded the end, so a frame sent after the
    // logout would not be missed by counting too early.
    ASSERT_TRUE(m_server.waitForCount("end", 1));
    EXPECT_EQ(m_server.texts("text").size(), 4u);
    EXPECT_EQ(m_server.texts("ping").size(), 1u);
}

TEST_F(SessionDispatch, IdsFromTheHostLinkAreEscapedInFrames) {
    // Put into the frame unescaped, this topic would close its string and open another, giving the
    // action frame four parameters instead of three.
    session().set_topic_id("t\",\"x");
    // This id holds a backslash and a quote. Unescaped it would still parse, as s"1 without the
    // backslash, so the number of parameters would not show the loss; the comparison of the value
    // below does.
    EXPECT_EQ(session().send_chat_message("s\\\"1", "{}"), 1);
    session().send_action("{}");
    ASSERT_TRUE(m_server.waitForCount("text", 3));
    for (const auto& text : m_server.texts("text")) {
        const auto frame = nlohmann::json::parse(text);
        EXPECT_EQ(frame["params"].size(), frame["command"] == "sync_action" ? 3u : 2u);
    }
    const auto texts = m_server.texts("text");
    EXPECT_EQ(nlohmann::json::parse(texts[1])["params"][0], "s\\\"1");
    EXPECT_EQ(nlohmann::json::parse(texts[2])["params"][0], "t\",\"x");
}

TEST_F(SessionDispatch, EveryRowOfTheTableReachesItsEffect) {
    // Drops what was recorded up to here, so that the roster below holds only what the pushed
    // messages cause.
    VLTest::clearAppNotifications();
    const nlohmann::json attendee = {{"accountId", "dispatch-acc-0"},
                                     {"nickName", "Wang"},
                                     {"headPic", ""},
                                     {"privilege", 1},
                                     {"isOnline", 1},
                                     {"sessionId", "s-0"}};
    const nlohmann::json invitee = {{"accountId", "dispatch-acc-3"},
                                    {"nickName", "Li"},
                                    {"headPic", ""},
                                    {"privilege", 1},
                                    {"isOnline", 0},
                                    {"sessionId", "s-3"}};
    const std::string documentWithAttendees =
        R"({"attendees":[)" + attendee.dump() + R"(],"documentVO":[)" + summaries(1024) + "]}";
    // One message with two effects: the attendees are merged into the registry and the first
    // document is loaded with its width of 1024.
    m_server.push(2, 10, documentWithAttendees);
    m_server.push(2, 16, R"({"attenderId":"dispatch-acc-1","sessionId":"s-1"})");
    m_server.push(2, 18, R"({"attenderId":"dispatch-acc-2","sessionId":"s-2"})");
    m_server.push(2, 20, R"({"invitees":[)" + invitee.dump() + "]}");
    m_server.push(2, 22, R"({"attenders":["dispatch-acc-0"]})");
    m_server.push(11, 43, "{\"chat\":1}");
    m_server.push(11, 45, "{\"ack\":1}");
    m_server.push(14, 48, "sig-48");
    // 14/1 raises no signal although 14/48 does, while type 16 raises one with both subtypes
    // tried, 7 and 0. The expected lines below therefore lack sig-14-1.
    m_server.push(14, 1, "sig-14-1");
    m_server.push(16, 7, "sig-16-7");
    m_server.push(16, 0, "sig-16-0");
    m_server.push(3, 5, "ignored");
    m_server.push(1, 0, "ignored");
    m_server.push(3, 3, "no action text");
    m_server.push(3, 49, summaries(1536));
    m_server.push(11, 43, "{\"last\":1}");
    ASSERT_TRUE(m_signals->waitFor("chat:{\"last\":1}"));

    auto lines = m_signals->lines();
    lines.erase(lines.begin());  // "registered"
    EXPECT_EQ(lines, (std::vector<std::string>{"joined:dispatch-acc-1", "left:dispatch-acc-2",
                                               "chat:{\"chat\":1}", "ack:{\"ack\":1}",
                                               "signal:sig-48", "signal:sig-16-7",
                                               "signal:sig-16-0", "chat:{\"last\":1}"}));
    std::vector<std::string> roster;
    // No name in the list is a prefix of another, so a call is added at most once; a name added
    // here must keep that, or its calls would appear twice.
    for (const auto& call : VLTest::appNotifications()) {
        for (const char* name : {"notify_board_size_changed", "notify_attendees", "notify_invitees",
                                 "notify_attenders", "notify_user_online_status"})
            if (call.rfind(name, 0) == 0) roster.push_back(call);
    }
    EXPECT_EQ(
        roster,
        (std::vector<std::string>{
            "notify_attendees(" + VLCore::JsonData(nlohmann::json::array({attendee})).toString() +
                ")",
            "notify_board_size_changed(1024,768)", "notify_user_online_status(dispatch-acc-1,1,)",
            "notify_user_online_status(dispatch-acc-2,0,)",
            "notify_invitees(" + VLCore::JsonData(nlohmann::json::array({invitee})).toString() +
                ")",
            "notify_attenders([\"dispatch-acc-0\"])", "notify_board_size_changed(1536,768)"}))
        << "2/10 merges its attendees, then loads its first document; 3/49 loads the whole data";

    auto& registry = VLCore::ParticipantRegistry::instance();
    EXPECT_EQ(registry.findParticipant("dispatch-acc-0"), nullptr) << "removed by 2/22";
    // findParticipant gives null for an unknown id, so each pointer is asserted before the lines
    // that dereference it.
    ASSERT_NE(registry.findParticipant("dispatch-acc-1"), nullptr);
    EXPECT_EQ(registry.findParticipant("dispatch-acc-1")->getSessionId(), "s-1");
    EXPECT_EQ(registry.findParticipant("dispatch-acc-1")->getIsOnline(), 1);
    ASSERT_NE(registry.findParticipant("dispatch-acc-2"), nullptr);
    EXPECT_EQ(registry.findParticipant("dispatch-acc-2")->getIsOnline(), 0);
    // An invitee becomes a participant as well, though no attendee list or join named it.
    ASSERT_NE(registry.findParticipant("dispatch-acc-3"), nullptr);
    EXPECT_EQ(registry.findParticipant("dispatch-acc-3")->getNickName(), "Li");

    EXPECT_TRUE(logged("remote action dropped")) << "3/3 goes to the remote chain";
    // A pair without any effect is still logged with its data. The type 0 line below comes from
    // SetUp's login, since no message pushed here has that type.
    EXPECT_TRUE(logged("session receive type:3 , subType:5\ndata:ignored\n"));
    EXPECT_TRUE(logged("session receive type:0 , subType:3\ndata:\n"));
}

TEST_F(SessionDispatch, PageSummariesAreTheLastListReceived) {
    const std::string list =
        R"([{"pageNo":1,"pageId":"cccccccc-0000-4000-8000-000000000001","documentId":"d","title":"t"}])";
    m_server.push(
        3, 49,
        R"({"fileGroupId":"g1","width":800,"height":600,"pageSummariesVOList":)" + list + "}");
    m_server.push(11, 43, "{\"after\":1}");
    ASSERT_TRUE(m_signals->waitFor("chat:{\"after\":1}"));
    // The list is parsed and dumped again because nlohmann::json sorts keys: documentId comes
    // first in the result, although pageNo does in the message.
    EXPECT_EQ(VLIO::VelorinBusinessInterface::getPageSummaries(),
              nlohmann::json::parse(list).dump());
}

TEST_F(SessionDispatch, MalformedMessagesAreLoggedAndDropped) {
    const char* const malformed[] = {
        "not json",
        "[]",
        R"({"data":""})",
        R"({"messageDefine":{"type":"11","subType":43},"data":""})",
        R"({"messageDefine":{"type":11,"subType":43.5},"data":""})",
        R"({"messageDefine":{"type":11,"subType":43}})",
        R"({"messageDefine":{"type":11,"subType":43},"data":7})",
        R"({"messageDefine":{"type":11,"subType":43},"data":"bm90IGd6aXA="})",
    };
    // sendRaw takes the whole envelope as written, which push would build correctly from its type,
    // subtype and data.
    for (const char* text : malformed) m_server.sendRaw(text);
    // Nesting deeper than any board value is refused before it reaches the dispatch.
    const std::string packed = mardusk::whiteboard::service::compress_message("{\"deep\":1}");
    // The envelope's codes and data are a valid chat message, so if the nesting were let through,
    // a chat signal with "deep" would appear among the lines.
    m_server.sendRaw(R"({"messageDefine":{"type":11,"subType":43},"data":")" + packed +
                     R"(","deep":)" + std::string(200, '[') + std::string(200, ']') + "}");
    // Codes beyond int would be cut to a chat message's 11/43.
    const std::string chat = compress_message("{\"cut\":1}");
    // Each number is a valid code moved by 2^32: 4294967307 is 2^32 + 11, 4294967339 is 2^32 + 43,
    // and -4294967285 is 11 - 2^32. Narrowed to 32 bits they would become 11 and 43.
    for (const char* header :
         {R"("type":4294967307,"subType":43)", R"("type":11,"subType":4294967339)",
          R"("type":-4294967285,"subType":43)"}) {
        m_server.sendRaw(std::string(R"({"messageDefine":{)") + header + R"(},"data":")" + chat +
                         "\"}");
    }
    // From here the envelopes are sound and the payloads are not: no documents, an empty document
    // list, a number as the attendee's id, and text that is not JSON.
    m_server.push(2, 10, R"({"attendees":[]})");
    m_server.push(2, 10, R"({"documentVO":[]})");
    m_server.push(2, 16, R"({"attenderId":7,"sessionId":"s"})");
    m_server.push(3, 49, "not json");
    m_server.push(11, 43, "{\"alive\":1}");
    ASSERT_TRUE(m_signals->waitFor("chat:{\"alive\":1}"));
    // Besides the login, only the last message raised a signal, and its arrival shows that the
    // refusals did not end the session.
    EXPECT_EQ(m_signals->lines(), (std::vector<std::string>{"registered", "chat:{\"alive\":1}"}));
    // Sixteen refusals are counted: eight from the table, one for depth, three for codes and four
    // for payloads. The log gate may let fewer lines through, hence the minimum with its burst.
    size_t dropped = 0;
    for (const auto& line : m_messages.messages())
        dropped += line.find("session dropped a malformed message") != std::string::npos;
    // Each is logged, as far as the bound on one kind of rejection lets it.
    EXPECT_EQ(dropped, std::min(std::size(malformed) + 8, VLCore::Log::LogGate::kBurst));
}

// A few hundred bytes packed can inflate to an array of many small objects; every received
// message is parsed, so the receive thread must be free again in time linear in their number.
TEST_F(SessionDispatch, APackedArrayOfManyObjectsLeavesTheReceiveThreadFreeSoon) {
    std::string objects = "[";
    for (int i = 0; i < 200000; ++i) objects += i ? R"(,{"a":{}})" : R"({"a":{}})";
    // About 1.8 MB of text, nine bytes for each object, in a message whose pair has no effect of
    // its own. The chat message behind it can be signalled only after this one is done with.
    m_server.push(13, 99, objects + "]");
    m_server.push(11, 43, "{\"after\":1}");
    EXPECT_TRUE(m_signals->waitFor("chat:{\"after\":1}", 1, std::chrono::seconds(60)));
}

TEST_F(SessionDispatch, LogsShowOnlyTheTailOfSessionIds) {
    const std::string other = "dddddddd-0000-0000-0000-000000009999";
    m_server.push(2, 16, R"({"attenderId":"acc-1","sessionId":")" + other + "\"}");
    // The same id in upper case and without dashes, the other spelling the log has to mask.
    m_server.push(11, 43, "{\"from\":\"DDDDDDDD000000000000000000009999\"}");
    ASSERT_TRUE(m_signals->waitFor("joined:acc-1"));
    // The signal still carries the id in full; only the log shortens it.
    ASSERT_TRUE(m_signals->waitFor("chat:{\"from\":\"DDDDDDDD000000000000000000009999\"}"));
    session().send_chat_message(kSessionId, std::string("{\"me\":\"") + kSessionId + "\"}");
    // All but the last four characters become asterisks, dashes included: 32 for an id of 36
    // characters, 28 for the form without dashes.
    EXPECT_TRUE(logged(std::string(32, '*') + "9999"));
    EXPECT_TRUE(logged(std::string(28, '*') + "9999"));
    EXPECT_TRUE(logged(std::string(32, '*') + "1234"));
    EXPECT_FALSE(logged(other));
    EXPECT_FALSE(logged("DDDDDDDD000000000000000000009999"));
    EXPECT_FALSE(logged(kSessionId));
}

}  // namespace
