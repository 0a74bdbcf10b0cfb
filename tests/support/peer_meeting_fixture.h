#pragma once

#include "support/child_process.h"
#include "support/gl_test_context.h"
#include "support/meeting_fixture.h"

#include <memory>
#include <string>

namespace VLTest::PeerMeeting {

// The screen this process's engine draws, as large as the stand-in's board.
constexpr const char* kBoardScreen = "PRIMARY";
constexpr int kBoardWidth = 2048;
constexpr int kBoardHeight = 1280;
// The canvas's left button.
constexpr int kMouseSource = 4;
// A is this process; B and C are peer processes (tests/meeting_peer).
inline const char* const kSenderA = "aaaaaaaa-0000-0000-0000-00000000000a";
inline const char* const kSessionA = "bbbbbbbb-0000-0000-0000-00000000a1a1";
inline const char* const kSenderB = "aaaaaaaa-0000-0000-0000-00000000000b";
inline const char* const kSessionB = "bbbbbbbb-0000-0000-0000-00000000b2b2";
inline const char* const kSenderC = "aaaaaaaa-0000-0000-0000-00000000000c";
inline const char* const kSessionC = "bbbbbbbb-0000-0000-0000-00000000c3c3";
inline const char* const kTopic = "cccccccc-0000-0000-0000-000000000001";
inline const char* const kRoom = "room-1";

}  // namespace VLTest::PeerMeeting

namespace VLTest {

// This process's engine with a GL context and the canvas's input chain, beside peers that join
// the same topic and room through the stand-in. The screen is released and the topic left at the
// end, whether or not the test entered them.
class PeerMeetingFixture : public MeetingFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A peer that has said "ready". Its log goes to that file, when one is named, instead of the
    // lines the test reads: a peer that logs while the test does not read would stop at a full
    // pipe.
    std::unique_ptr<ChildProcess> startPeer(const char* sender, const char* session,
                                            const std::string& logPath = "");

    GLTestContext m_gl{true, PeerMeeting::kBoardWidth, PeerMeeting::kBoardHeight};
    // The time stamp of the next input sample, in the engine's milliseconds.
    int m_time = 1000;
};

}  // namespace VLTest
