#include "core/action/sample_limit.h"
#include "core/datamodel/page.h"
#include "core/guid.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/participant_registry.h"
#include "core/json_data.h"
#include "io/velorin_render_interface.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/eventually.h"
#include "support/hostile_messages.h"
#include "support/remote_chain_fixture.h"
#include "support/run_cost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using VLCore::ParticipantRegistry;

constexpr size_t kMiB = 1024 * 1024;

// The real remote chain with its executor pool running; the roster the meeting named is
// forgotten after each test, as a new session forgets it.
class ClaimedSenders : public VLTest::RemoteChainFixture {
protected:
    void TearDown() override {
        ParticipantRegistry::instance().forgetRoster();
        RemoteChainFixture::TearDown();
    }

    // The meeting's message naming its attendees.
    static void meet(const std::vector<std::string>& accounts) {
        json attendees = json::array();
        for (const auto& account : accounts)
            attendees.push_back({{"accountId", account},
                                 {"nickName", "n"},
                                 {"headPic", ""},
                                 {"privilege", 1},
                                 {"isOnline", 1},
                                 {"sessionId", "s-" + account}});
        ParticipantRegistry::instance().mergeAttendees(
            VLCore::JsonData(json{{"attendees", attendees}}));
    }

    static bool draw(int id, const std::string& sender) {
        const std::string text = VLTest::drawingJson(VLTest::idText(id), sender, false).dump();
        return VLIO::VelorinRenderInterface::dispatchRemoteAction(text.c_str());
    }

    static std::shared_ptr<VLCore::ActionHub> hub() {
        return VLCore::DataHub::instance()->getActionHub();
    }

    static size_t waitingBytes() {
        std::lock_guard<VLCore::ActionHub> lock(*hub());
        size_t waiting = 0;
        for (const auto& entry : hub()->pipes()) waiting += entry.second->bytes();
        return waiting;
    }

    static bool hasPipe(const std::string& sender) {
        std::lock_guard<VLCore::ActionHub> lock(*hub());
        return hub()->pipes().count(VLCore::Guid(sender).str()) > 0;
    }
};

// Before the meeting names anyone, every sender is taken; once it has, a name it never gave is
// dropped and logged, its own people's actions are filed, and a sender named after its first
// actions were dropped (a newcomer whose notice came late) has the page asked for again, whose
// document holds them.
TEST_F(ClaimedSenders, OnceTheMeetingNamedItsPeopleOnlyTheyMaySend) {
    const std::string known = VLTest::idText(91001);
    const std::string claimed = VLTest::idText(91002);
    const std::string late = VLTest::idText(91003);
    std::atomic<int> pagesAsked{0};
    hub()->setPageRequester([&] { ++pagesAsked; });

    EXPECT_TRUE(draw(1, claimed)) << "nobody is named yet";
    meet({known});
    EXPECT_TRUE(draw(2, known));
    EXPECT_FALSE(draw(3, claimed));
    EXPECT_FALSE(draw(4, late));
    EXPECT_EQ(countLogged("whom the meeting does not name, dropped"), 2u);
    EXPECT_FALSE(hasPipe(late));
    EXPECT_EQ(pagesAsked.load(), 0);

    ParticipantRegistry::instance().updateParticipantState(late, VLCore::ParticipantEvent::Online,
                                                           "s-late");
    EXPECT_TRUE(draw(5, late));
    EXPECT_EQ(pagesAsked.load(), 1);
    EXPECT_FALSE(draw(6, claimed));
    EXPECT_TRUE(draw(7, known));
    EXPECT_EQ(pagesAsked.load(), 1) << "asked once, for the one named";
    hub()->setPageRequester(nullptr);
}

// Who leaves costs nothing once its actions ran: its pipe goes. What the meeting still relays
// under its name (the removal of what it had placed) is taken.
TEST_F(ClaimedSenders, ThePipeOfOneWhoLeftGoesOnceEmpty) {
    const auto page = std::make_shared<VLCore::DataModel::Page>();
    page->setId(VLCore::Guid(VLTest::kPageIdText));
    VLCore::getChannelBoard()->setCurrentPage(page);
    const std::string leaving = VLTest::idText(92001);
    meet({leaving, VLTest::idText(92002)});
    EXPECT_TRUE(draw(1, leaving));
    ParticipantRegistry::instance().mergeAttenders(
        VLCore::JsonData(json{{"attenders", json::array({leaving})}}));
    EXPECT_TRUE(VLTest::eventually([&] { return !hasPipe(leaving); }));
    EXPECT_TRUE(draw(2, leaving));
    VLCore::DataHub::instance()->closeTopic();
}

// Floods of strokes of the most samples a stroke may have, under one, 16 and 300 claimed names,
// an honest participant's strokes among them (the meeting has not named anyone, so no name is
// refused): what waits stays within the bound on all senders together (past it, what waits is
// dropped and the page asked for again, whose document brings the honest strokes back), and the
// heap the process holds meanwhile stays within a few times that bound. Scaled down sixteenfold
// from 64 MiB and 256 strokes to keep the sanitized run short, with a quarter more strokes so
// that every row passes the bound; each claimed sender opens its pipe with a stroke of one sample.
// The heap is the allocator's count for the whole process: the engine's threads, the executor
// pool's included, are the only ones allocating.
TEST_F(ClaimedSenders, FloodsUnderClaimedNamesStayWithinTheBoundOnWhatWaits) {
    constexpr size_t kLimit = VLCore::ActionHub::kMaxWaitingBytes / 16;
    constexpr int kStrokes = 256 / 16 * 5 / 4;
    constexpr size_t kIdLength = 36;
    const std::string honest = VLTest::idText(93000);
    const std::string placeholder = VLTest::idText(999999);
    std::string stroke = VLTest::sequenceMessage(1, placeholder, VLCore::kMaxSequenceSamples);
    std::string dot = VLTest::sequenceMessage(1, placeholder, 1);
    // The same header before the samples: the identifiers are at the same places.
    const size_t idAt = stroke.find("\"_id\":\"") + 7;
    const size_t senderAt = stroke.find(placeholder);
    int id = 100000;
    const auto send = [&](std::string& text, const std::string& sender) {
        text.replace(idAt, kIdLength, VLTest::idText(++id));
        text.replace(senderAt, kIdLength, sender);
        VLIO::VelorinRenderInterface::dispatchRemoteAction(text.c_str());
    };
    hub()->setByteLimit(kLimit);
    const size_t overflowsBefore = countLogged("outgrew");
    for (const int senders : {1, 16, 300}) {
        size_t mostWaiting = 0;
        const VLTest::RunCost cost = VLTest::costOf([&] {
            // Every claimed sender has a pipe, then the long strokes go round them.
            for (int i = 0; i < senders; ++i) send(dot, VLTest::idText(94000 + i));
            for (int i = 0; i < kStrokes; ++i) {
                // Every eighth stroke is the honest participant's.
                send(stroke, i % 8 == 7 ? honest : VLTest::idText(94000 + (i % senders)));
                mostWaiting = std::max(mostWaiting, waitingBytes());
            }
        });
        std::printf("%3d claimed senders: most waiting %.1f MiB, heap growth %.1f MiB\n", senders,
                    double(mostWaiting) / kMiB, double(cost.heap) / kMiB);
        EXPECT_LE(mostWaiting, kLimit) << senders << " senders";
        if (cost.heapMeasured) EXPECT_LT(cost.heap, 3 * kLimit) << senders << " senders";
    }
    hub()->setByteLimit(VLCore::ActionHub::kMaxWaitingBytes);
    // The refusals' log is gated: its first lines name the drops, the later ones are counted.
    EXPECT_GT(countLogged("outgrew"), overflowsBefore);
    EXPECT_GE(countLogged("the page is asked for again"), 1u);
}

}  // namespace
