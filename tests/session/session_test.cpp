/*
 * Checks what a session puts into an action frame and what it shows of the action in the log. The
 * mask learns ids from raw JSON text and the frame function lays out three values. send_action is
 * then tested as a whole: it has to log the action with the participant's id masked, and queue a
 * frame that carries the full text packed. A RecordingSession hands back the queued frames, and
 * decompress_message unpacks the third value for comparison.
 */
#include "session/session.h"
#include "io/velorin_service.h"
#include "session/message_codec.h"
#include "support/engine_fixture.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

using mardusk::whiteboard::service::decompress_message;
using mardusk::whiteboard::service::session_id_mask;
using mardusk::whiteboard::service::sync_action_frame;

// Ids are read by their keys, where they travel, without the payload being parsed: a string value
// of a "sessionId" or "groupId" key in any case and at any depth, up to where the text breaks off.
TEST(SessionIdMask, LearnsTheStringOfEveryIdKeyFromTheText) {
    const std::string id = "dddddddd-0000-0000-0000-000000009999";
    // The escaped quotes must not end the value early, and the id is learnt as it stands in the
    // text, backslashes included.
    const std::string plain = R"(plain\"quoted\"id)";
    // An empty learnt means neither probe may change. That covers a number as value, a key quoted
    // inside another string, a longer key that merely ends in "SessionId", and a value cut off
    // before its closing quote. An id completed before the text breaks off still counts.
    const struct {
        std::string text;
        std::string learnt;
    } cases[] = {
        {R"({"sessionId":")" + id + R"("})", id},
        {R"({"a":[{"GROUPID" : ")" + id + R"("}]})", id},
        {R"({"sessionId":")" + plain + R"(","n":1})", plain},
        {R"([1,{"groupId":")" + id + R"("},{"broken)", id},
        {R"({"sessionId":7,"x":")" + id + R"("})", ""},
        {R"({"note":"\"sessionId\":\")" + id + R"(\""})", ""},
        {R"({"fromSessionId":")" + id + R"("})", ""},
        {R"({"sessionId":")" + id, ""},
    };
    for (const auto& c : cases) {
        // A fresh mask for each row, so an id learnt earlier cannot hide a miss.
        session_id_mask mask;
        mask.learn_from(c.text);
        for (const std::string& probe : {id, plain})
            EXPECT_EQ(mask.apply(probe) != probe, probe == c.learnt) << c.text << " / " << probe;
    }
}

TEST(SessionFrames, SyncActionTemplateHasItsExactLayout) {
    // Passing the markers as values shows where each argument lands.
    const std::string frame = sync_action_frame("%1%", "%2%", "%3%");
    EXPECT_EQ(frame.size(), 127u);
    EXPECT_EQ(frame,
              "\n            {\n                \"command\": \"sync_action\",\n"
              "                \"params\": [\"%1%\", \"%2%\", \"%3%\"]\n            }\n        ");
    // Values go in as they are, markers or percent signs included.
    EXPECT_NE(sync_action_frame("t%d", "s", "p").find("[\"t%d\", \"s\", \"p\"]"),
              std::string::npos);
}

class SessionSend : public VLTest::EngineFixture {};

TEST_F(SessionSend, SendActionLogsPacksAndQueuesOneFrame) {
    VLTest::RecordingSession session;
    session.set_topic_id("topic-1");
    session.set_session_id("sess-1");
    EXPECT_EQ(session.send_action("{\"packetType\":11}"), 0);

    const auto frames = session.frames();
    ASSERT_EQ(frames.size(), 1u);
    // The head ends with the opening quote of the third value, so the packed text runs from there
    // to the next quote. This relies on packed text holding no quote of its own.
    const std::string head = "[\"topic-1\", \"sess-1\", \"";
    const auto start = frames[0].find(head);
    ASSERT_NE(start, std::string::npos);
    const auto packedStart = start + head.size();
    const std::string packed =
        frames[0].substr(packedStart, frames[0].find('"', packedStart) - packedStart);
    EXPECT_EQ(decompress_message(packed), "{\"packetType\":11}");
    EXPECT_TRUE(logged("session send action:{\"packetType\":11}"));
}

TEST_F(SessionSend, LogShowsOnlyTheTailOfThisParticipantsSessionId) {
    // The root service's id stamps the actions; the session's own id is the same one, given in
    // any of its spellings.
    const struct {
        const char* rootServiceId;
        const char* sessionId;
        std::string id;
    } cases[] = {
        {"bbbbbbbb-0000-0000-0000-000000001234", "", "bbbbbbbb-0000-0000-0000-000000001234"},
        {"", "BBBBBBBB000000000000000000005678", "bbbbbbbb-0000-0000-0000-000000005678"},
    };
    auto& service = VLIO::VelorinService::instance();
    for (const auto& c : cases) {
        // The first 32 of the 36 characters become stars, dashes included, which leaves "1234" or
        // "5678" readable. The senderId is another id and has to stay as it is.
        const std::string masked = std::string(32, '*') + c.id.substr(32);
        const std::string sender = "\",\"senderId\":\"aaaaaaaa-0000-0000-0000-000000000001\",";
        const std::string action =
            "{\"groupId\":\"" + c.id + sender + "\"sessionId\":\"" + c.id + "\"}";
        // The service is shared by the whole process, so the id is set for one send and emptied
        // before any check. Neither the second row nor a later test then sees it.
        service.setSessionId(c.rootServiceId);
        VLTest::RecordingSession session;
        session.set_session_id(c.sessionId);
        session.send_action(action);
        service.setSessionId("");

        EXPECT_TRUE(logged("session send action:{\"groupId\":\"" + masked + sender +
                           "\"sessionId\":\"" + masked + "\"}"))
            << c.id;
        EXPECT_FALSE(logged(c.id));
        const std::string frame = session.frames().at(0);
        // The last comma, space and quote open the packed value; adding 3 steps past them, and the
        // frame's last quote closes it.
        const auto packedStart = frame.rfind(", \"") + 3;
        EXPECT_EQ(decompress_message(frame.substr(packedStart, frame.rfind('"') - packedStart)),
                  action)
            << "the peers get the action unchanged";
    }
}
