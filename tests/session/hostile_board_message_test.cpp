#include "core/action/sample_limit.h"
#include "core/guid.h"
#include "core/log/log_gate.h"
#include "session/message_codec.h"
#include "session/session.h"
#include "support/board_json.h"
#include "support/hostile_messages.h"
#include "support/remote_chain_fixture.h"
#include "support/run_cost.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::milliseconds;

constexpr size_t kMiB = 1024 * 1024;

class HostileBoardMessages : public VLTest::RemoteChainFixture {};

// Messages made to cost the thread that receives them: each is refused and logged with its
// sender, within bounds ten times what it was measured to take (AddressSanitizer), so that time
// or memory growing with the samples again fails. What is measured is the receiving thread's own
// CPU time and heap, which neither the machine's load nor other threads change.
TEST_F(HostileBoardMessages, AreRefusedWithinTheirTimeAndMemoryBounds) {
    const std::string sender = VLTest::idText(2);
    const struct {
        const char* name;
        std::string text;
        milliseconds time;
        size_t heap;
    } cases[] = {
        {"a drawing of 100,000 samples", VLTest::sequenceMessage(1, sender, 100000),
         milliseconds(74000), 256 * kMiB},
        {"one sample over the limit",
         VLTest::sequenceMessage(1, sender, VLCore::kMaxSequenceSamples + 1), milliseconds(6000),
         17 * kMiB},
        // The 16 MiB of zeros a session message may inflate to, at a sixteenth: the same cost per
        // byte, without a minute of the sanitizer's time.
        {"1 MiB of zeros for samples",
         VLTest::drawingOfZeros(sender, mardusk::whiteboard::service::kMaxMessageSize / 16),
         milliseconds(22000), 16 * kMiB},
    };
    const std::string refusal = "samples from " + VLCore::Guid(sender).str() + " refused";
    mardusk::whiteboard::service::session receiver;
    size_t refused = 0;
    for (const auto& c : cases) {
        const std::string frame = VLTest::boardFrame(c.text);
        const VLTest::RunCost cost =
            VLTest::costOf([&] { receiver.receive(frame); }, VLTest::kCallingThread);
        EXPECT_LT(cost.cpu, c.time) << c.name;
        if (cost.heapMeasured) EXPECT_LT(cost.heap, c.heap) << c.name;
        EXPECT_EQ(countLogged(refusal), ++refused) << c.name;
    }
}

// Messages refused without end (100,000 malformed ones wrote 11 MB of lines, a million
// fragments of a stroke that never ends 146 MB, as much again on the console): each kind of
// refusal writes its first lines, then a count now and then.
TEST_F(HostileBoardMessages, EndlessRefusalsWriteABoundedNumberOfLines) {
    constexpr int kMessages = 100000;
    const std::string unreadable = VLTest::boardFrame("not json");
    mardusk::whiteboard::service::session receiver;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i) {
        receiver.receive("not a message");
        receiver.receive(unreadable);
    }
    const size_t bound = VLCore::Log::LogGate::kBurst +
                         static_cast<size_t>((std::chrono::steady_clock::now() - start) /
                                             VLCore::Log::LogGate::kPeriod) +
                         1;
    for (const char* refusal : {"session dropped a malformed message", "remote action dropped"}) {
        EXPECT_GE(countLogged(refusal), VLCore::Log::LogGate::kBurst) << refusal;
        EXPECT_LE(countLogged(refusal), bound) << refusal;
    }
}

}  // namespace
