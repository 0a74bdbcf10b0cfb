#include "core/guid.h"
#include "io/velorin_render_interface.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/hostile_messages.h"
#include "support/remote_chain_fixture.h"
#include "support/run_cost.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kHostileSamples = 100000;
// Refused before any sample is built, a message leaves only the warning line's few bytes: ten
// times that would catch other threads' allocations, so the bound is what building even a tenth
// of the samples would take.
constexpr size_t kHeapFloor = kMiB;

class HostileRemoteActions : public VLTest::RemoteChainFixture {};

// Every sequenced reader, given far more samples than any gesture has: refused and logged with
// its sender by the remote chain, within bounds ten times what it was measured to take
// (AddressSanitizer, a loaded 2-core machine), so that time or memory growing with the samples
// again fails.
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
            [&] { VLIO::VelorinRenderInterface::dispatchRemoteAction(c.text.c_str()); });
        EXPECT_LT(cost.time, c.time) << c.name;
        if (cost.heapMeasured) EXPECT_LT(cost.heap, c.heap) << c.name;
        EXPECT_EQ(countLogged(refusal), ++refused) << c.name;
    }
}

}  // namespace
