#include "session/session.h"
#include "session/message_codec.h"
#include "support/engine_fixture.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

using mardusk::whiteboard::service::decompress_message;
using mardusk::whiteboard::service::sync_action_frame;

TEST(SessionFrames, SyncActionTemplateHasItsExactLayout) {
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
    const std::string head = "[\"topic-1\", \"sess-1\", \"";
    const auto start = frames[0].find(head);
    ASSERT_NE(start, std::string::npos);
    const auto packedStart = start + head.size();
    const std::string packed =
        frames[0].substr(packedStart, frames[0].find('"', packedStart) - packedStart);
    EXPECT_EQ(decompress_message(packed), "{\"packetType\":11}");
    EXPECT_TRUE(logged("session send action:{\"packetType\":11}"));
}
