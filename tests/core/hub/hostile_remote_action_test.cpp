#include "core/action/base_action.h"
#include "core/guid.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/data_hub.h"
#include "io/velorin_render_interface.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/hostile_messages.h"
#include "support/remote_chain_fixture.h"
#include "support/run_cost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using std::chrono::milliseconds;

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kHostileSamples = 100000;
// Refused before any sample is built, a message leaves only the warning line's few bytes: the
// bound is what building even a tenth of the samples would take.
constexpr size_t kHeapFloor = kMiB;

class HostileRemoteActions : public VLTest::RemoteChainFixture {};

// Every sequenced reader, given far more samples than any gesture has: refused and logged with
// its sender by the remote chain, within bounds ten times what it was measured to take
// (AddressSanitizer), so that time or memory growing with the samples again fails. What is
// measured is the dispatching thread's own CPU time and heap, which neither the machine's load
// nor the board's other threads change.
TEST_F(HostileRemoteActions, SequencesOfTooManySamplesAreRefusedWithinTheirBounds) {
    const std::string sender = VLTest::idText(3);
    const struct {
        const char* name;
        std::string text;
        milliseconds time;
        size_t heap;
    } cases[] = {
        {"drawing", VLTest::sequenceMessage(1, sender, kHostileSamples), milliseconds(23000),
         kHeapFloor},
        {"selection", VLTest::sequenceMessage(2, sender, kHostileSamples), milliseconds(23000),
         kHeapFloor},
        {"manipulation", VLTest::sequenceMessage(3, sender, kHostileSamples), milliseconds(23000),
         kHeapFloor},
        {"eraser", VLTest::sequenceMessage(15, sender, kHostileSamples), milliseconds(23000),
         kHeapFloor},
        {"drawing fragment", VLTest::sequenceMessage(1, sender, kHostileSamples, true),
         milliseconds(23000), kHeapFloor},
    };
    const std::string refusal =
        "sequence of 100000 samples from " + VLCore::Guid(sender).str() + " refused";
    size_t refused = 0;
    for (const auto& c : cases) {
        const VLTest::RunCost cost = VLTest::costOf(
            [&] { VLIO::VelorinRenderInterface::dispatchRemoteAction(c.text.c_str()); },
            VLTest::kCallingThread);
        EXPECT_LT(cost.cpu, c.time) << c.name;
        if (cost.heapMeasured) EXPECT_LT(cost.heap, c.heap) << c.name;
        EXPECT_EQ(countLogged(refusal), ++refused) << c.name;
    }
}

// Floods of pages: received faster than the board shows them, only the last one waits behind
// the one running.
TEST_F(HostileRemoteActions, FloodsOfPagesLeaveTheLastOneWaiting) {
    constexpr int kFlood = 10000;
    const auto page = [](int id, int pageNo) {
        nlohmann::json message = VLTest::pageJson(VLTest::idText(id));
        message["pageNo"] = pageNo;
        message["meetingId"] = "flooded";
        return message.dump();
    };
    const struct {
        const char* name;
        std::function<std::string(int)> message;
        std::string newestPage;
    } cases[] = {
        {"new pages", [&](int i) { return page(1000 + i, 1 + i); },
         VLTest::idText(1000 + kFlood - 1)},
        {"one page re-sent while switching among three",
         [&](int i) { return page(100 + i % 3, 1 + i % 3); },
         VLTest::idText(100 + (kFlood - 1) % 3)},
    };
    const auto hub = VLCore::DataHub::instance()->getActionHub();
    for (const auto& c : cases) {
        for (int i = 0; i < kFlood; ++i)
            VLIO::VelorinRenderInterface::dispatchRemoteAction(c.message(i).c_str());
        const auto pipe = hub->findPipe(VLCore::Guid().str(), false);
        ASSERT_TRUE(pipe) << c.name;
        // The executor pool, if it runs, leaves the pipe alone meanwhile.
        std::lock_guard<VLCore::ActionHub> lock(*hub);
        EXPECT_LE(pipe->size(), 2u) << c.name;
        EXPECT_GE(pipe->size(), 1u) << c.name;
        while (pipe->size() > 1) pipe->pop();
        if (pipe->front())
            EXPECT_EQ(pipe->front()->getPageId(), VLCore::Guid(c.newestPage))
                << c.name << ": the last page is kept";
        pipe->pop();
    }
}

// A flood of strokes past the bound on what waits: what waits stays within it, and the board
// says so and asks for its page instead of growing.
TEST_F(HostileRemoteActions, AFloodOfStrokesStaysWithinTheBoundOnWhatWaits) {
    constexpr int kFlood = 10000;
    constexpr size_t kLimit = 256 * 1024;
    const std::string flooder = VLTest::idText(7);
    const auto hub = VLCore::DataHub::instance()->getActionHub();
    hub->setByteLimit(kLimit);
    const size_t overflows = countLogged("outgrew");
    size_t mostWaiting = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFlood; ++i) {
        const std::string message =
            VLTest::drawingJson(VLTest::idText(50000 + i), flooder, false).dump();
        VLIO::VelorinRenderInterface::dispatchRemoteAction(message.c_str());
        std::lock_guard<VLCore::ActionHub> lock(*hub);
        size_t waiting = 0;
        for (const auto& entry : hub->pipes()) waiting += entry.second->bytes();
        mostWaiting = std::max(mostWaiting, waiting);
    }
    hub->setByteLimit(VLCore::ActionHub::kMaxWaitingBytes);
    EXPECT_LE(mostWaiting, kLimit);
    EXPECT_GT(countLogged("outgrew"), overflows);
    // Once until it comes, or again once the page was awaited that long: a slow machine's flood
    // may outlast that.
    const auto took = std::chrono::steady_clock::now() - start;
    const size_t asked = countLogged("the page is asked for again");
    EXPECT_GE(asked, 1u);
    EXPECT_LE(asked, 1u + size_t(took / VLCore::ActionHub::kPageRequestPeriod));
}

}  // namespace
