/*
 * Prepares a GL-backed engine with the local input chain for meeting tests and starts peer
 * processes that join the same topic and room. Teardown undoes the screen, topic and renderer
 * before the base fixture's own teardown runs.
 */
#include "support/peer_meeting_fixture.h"

#include "io/velorin_business_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

#include <vector>

namespace VLTest {

using namespace PeerMeeting;

void PeerMeetingFixture::SetUp() {
    MeetingFixture::SetUp();
    ASSERT_TRUE(m_gl.isValid());
    VLIO::VelorinService::instance().setConfig("LocalInputChain",
                                               sourcePath("config/localInputChain.json").c_str());
}

void PeerMeetingFixture::TearDown() {
    VLIO::VelorinRenderInterface::releaseScreen(kBoardScreen);
    VLIO::VelorinBusinessInterface::leaveTopic(kTopic);
    VLIO::VelorinRenderInterface::releaseRenderer();
    MeetingFixture::TearDown();
}

std::unique_ptr<ChildProcess> PeerMeetingFixture::startPeer(const char* sender, const char* session,
                                                            const std::string& logPath) {
    auto peer = std::make_unique<ChildProcess>(
        builtProgram("tests/meeting_peer"),
        std::vector<std::string>{m_server.portText(), sender, session, kTopic, kRoom}, logPath);
    // A fatal assertion cannot be used in a function that returns a value, so a peer that never
    // got ready is still returned, with its output in the failure.
    EXPECT_TRUE(peer->waitForText("ready")) << peer->output();
    return peer;
}

}  // namespace VLTest
