/*
 * Drives the sync service through step() by hand and compares the wait it returns with what a
 * recording session received, so order, pauses and batching do not depend on thread timing.
 * Strokes grow between steps, which fixes what a poll finds, and the recorded JSON is then turned
 * back into send order and stroke content. The last three tests run a real sync thread instead and
 * wait on the recorded messages before checking them.
 */
#include "core/hub/action_sync_service.h"
#include "core/action/base_action_sender.h"
#include "core/action/command_action_sender.h"
#include "core/action/drawing_action.h"
#include "core/hub/data_hub.h"
#include "render/gesture/single_touch_info.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VLCore;
using DataModel::StylusPoint;
using nlohmann::json;
using std::chrono::milliseconds;

namespace {

// The packet type doubles as the tag, so packetTypes() shows the order in which these actions were
// sent.
class OneMessageAction : public BaseAction {
public:
    explicit OneMessageAction(int tag) { setPacketType(tag); }
    void prepareSender() override { bindSender(std::make_shared<CommandActionSender>()); }
};

// Types are 0 for the stroke's first sample, 2 for the last one of a call with end set, and 1
// otherwise. The emptiness test comes first, so a stroke needs a sample before it can be ended:
// one sample added to an empty stroke gets 0 even with end set. With 4 samples present, count 3
// and end true append 1, 1, 2.
void addSamples(DrawingAction& stroke, int count, bool end) {
    for (int i = 0; i < count; ++i) {
        const int type = stroke.sampleCount() == 0 ? 0 : (end && i == count - 1) ? 2 : 1;
        stroke.appendSample(SequenceData<StylusPoint>(type, StylusPoint(float(i), 0, 0.5f), i));
    }
}

std::shared_ptr<DrawingAction> newStroke() {
    auto stroke = std::make_shared<DrawingAction>();
    stroke->setId(newGuid());
    return stroke;
}

std::vector<int> packetTypes(const VLTest::RecordingSession& session) {
    std::vector<int> types;
    for (const auto& text : session.actions()) types.push_back(json::parse(text)["packetType"]);
    return types;
}

}  // namespace

// How many of the stroke's samples the recorded messages carry, in order from the first; 0 when
// one differs or is missing in between.
size_t sentSamples(const VLTest::RecordingSession& session, DrawingAction& stroke) {
    std::vector<std::string> sent;
    for (const auto& text : session.actions()) {
        const json message = json::parse(text);
        if (message.value("_id", "") != stroke.getId().str()) continue;
        for (const auto& sample : message["data"]) sent.push_back(sample.get<std::string>());
    }
    // A missing tail is no mismatch: with 12 samples collected and 10 sent the result is 10, so
    // callers compare it with the full count.
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] != stroke.sampleAt(unsigned(i)).toString()) return 0;
    }
    return sent.size();
}

class SyncService : public VLTest::SessionFixture {
protected:
    // Steps until the service has nothing left to do.
    void drainService() {
        // The cap ends the loop when a stroke without an end keeps the service from going idle.
        for (int i = 0; i < 1000 && m_service.step() != ActionSyncService::kIdleWait; ++i) {
        }
    }

    ActionSyncService m_service;  // never started: the tests drive its steps
};

TEST_F(SyncService, IdleStepsWaitTheIdleTimeAndOneMessageActionsGoAtOnce) {
    EXPECT_EQ(m_service.step(), ActionSyncService::kIdleWait);
    EXPECT_EQ(ActionSyncService::kIdleWait, milliseconds(100));

    m_service.push(std::make_shared<OneMessageAction>(11));
    m_service.push(std::make_shared<OneMessageAction>(5));
    // One action leaves per step, and the wait is zero even after the one that empties the queue;
    // the idle wait comes from the step that finds nothing.
    EXPECT_EQ(m_service.step(), milliseconds(0));
    EXPECT_EQ(session().actions().size(), 1u) << "sent by the first poll and let go";
    EXPECT_EQ(m_service.step(), milliseconds(0));
    EXPECT_EQ(m_service.step(), ActionSyncService::kIdleWait);
    EXPECT_EQ(packetTypes(session()), (std::vector<int>{11, 5})) << "push order";
}

// 3 samples are short of a batch of ten, so the poll pauses; 12 give one batch and leave 2; the
// thirteenth is the end and lets the last 3 go. The action behind the stroke follows in the next
// step.
TEST_F(SyncService, StrokeIsPolledUntilItsEndIsSentWithoutSpinning) {
    const auto stroke = std::make_shared<DrawingAction>();
    m_service.push(stroke);
    m_service.push(std::make_shared<OneMessageAction>(11));
    addSamples(*stroke, 3, false);
    EXPECT_EQ(m_service.step(), ActionSyncService::kBusyWait) << "nothing to send yet: pause";
    addSamples(*stroke, 9, false);
    EXPECT_EQ(m_service.step(), milliseconds(0)) << "a batch left: poll again at once";
    EXPECT_EQ(m_service.step(), ActionSyncService::kBusyWait);
    addSamples(*stroke, 1, true);
    EXPECT_EQ(m_service.step(), milliseconds(0));
    EXPECT_EQ(m_service.step(), milliseconds(0));
    EXPECT_EQ(m_service.queueSize(), 0u);
    EXPECT_EQ(packetTypes(session()), (std::vector<int>{1, 1, 11}));
}

TEST_F(SyncService, StrokeWhoseSamplesAreAllSentStepsAsideForTwoWaitingActionsThenFinishes) {
    const auto stroke = newStroke();
    addSamples(*stroke, 10, false);
    m_service.push(stroke);
    m_service.push(std::make_shared<OneMessageAction>(11));
    m_service.step();  // the first batch: every collected sample is sent
    // Ten polls are more than kMaxPollsWhileOthersWait, so the loop shows that one waiting action
    // does not start that limit.
    for (int i = 0; i < 10; ++i) m_service.step();
    EXPECT_EQ(session().actions().size(), 1u) << "one waiting action: the stroke keeps the line";

    m_service.push(std::make_shared<OneMessageAction>(12));
    m_service.step();
    EXPECT_EQ(m_service.setAsideCount(), 1u) << "steps aside at once";
    // These two steps send 11 and 12; the stroke, still without its end, comes back after them.
    m_service.step();
    m_service.step();
    addSamples(*stroke, 10, true);
    drainService();
    EXPECT_EQ(packetTypes(session()), (std::vector<int>{1, 11, 12, 1}))
        << "the waiting actions first, then the rest of the stroke";
    EXPECT_EQ(sentSamples(session(), *stroke), 20u);
}

TEST_F(SyncService, StrokeWithUnsentSamplesStepsAsideAfterTheSixthPollAndIsStillSentWhole) {
    const auto stroke = newStroke();
    // Four samples without an end are too few for a batch, so polls send nothing although data is
    // waiting. In that state the stroke gets its full number of polls before it gives way.
    addSamples(*stroke, 4, false);
    m_service.push(stroke);
    m_service.push(std::make_shared<OneMessageAction>(11));
    m_service.push(std::make_shared<OneMessageAction>(12));
    for (int poll = 1; poll <= ActionSyncService::kMaxPollsWhileOthersWait; ++poll) {
        m_service.step();
        // Three actions were pushed, but queueSize() leaves out the stroke being polled: 2 means
        // that it still holds the line.
        EXPECT_EQ(m_service.queueSize(), 2u) << poll;
    }
    m_service.step();  // the sixth poll steps aside
    EXPECT_EQ(m_service.setAsideCount(), 1u);
    m_service.step();
    EXPECT_EQ(m_service.queueSize(), 1u);
    m_service.step();
    EXPECT_EQ(packetTypes(session()), (std::vector<int>{11, 12})) << "the waiting actions first";

    // 4 + 3 samples stay under ten, so the end sends them as one message, the single 1 expected
    // below.
    addSamples(*stroke, 3, true);
    drainService();
    EXPECT_EQ(packetTypes(session()), (std::vector<int>{11, 12, 1}));
    EXPECT_EQ(sentSamples(session(), *stroke), 7u) << "the 4-sample start is not lost";
    EXPECT_EQ(m_service.setAsideCount(), 0u);
}

TEST_F(SyncService, StrokesDrawnAtOnceWithOthersWaitingAllArriveWhole) {
    // Three fingers: each stroke is pushed at its pen-down, so two wait behind the first.
    std::vector<std::shared_ptr<DrawingAction>> strokes;
    for (int finger = 0; finger < 3; ++finger) {
        strokes.push_back(newStroke());
        addSamples(*strokes.back(), 1, false);
        m_service.push(strokes.back());
    }
    // A stroke gets 1 + 35 + 1 = 37 samples. One step per round serves three strokes, so samples
    // gather in those not being polled.
    for (int sample = 0; sample < 35; ++sample) {
        for (const auto& stroke : strokes) addSamples(*stroke, 1, false);
        m_service.step();
    }
    for (const auto& stroke : strokes) addSamples(*stroke, 1, true);
    drainService();

    // Grouping by _id keeps a stroke's messages in send order, so front() and back() are its first
    // and last even when strokes interleave.
    std::map<std::string, std::vector<json>> messages;
    for (const auto& text : session().actions()) {
        const json message = json::parse(text);
        messages[message.value("_id", "")].push_back(message);
    }
    for (const auto& stroke : strokes) {
        const auto& sent = messages[stroke->getId().str()];
        ASSERT_FALSE(sent.empty());
        EXPECT_FALSE(sent.front()["isFragment"].get<bool>());
        EXPECT_FALSE(sent.back()["hasMoreData"].get<bool>()) << "the end reached the others";
        EXPECT_EQ(sentSamples(session(), *stroke), 37u);
    }
    EXPECT_EQ(m_service.setAsideCount(), 0u);
}

TEST_F(SyncService, ActionThatFailsToPrepareIsDroppedAndTheNextOneSent) {
    class Unpreparable : public BaseAction {
    public:
        void prepareSender() override { throw std::runtime_error("no sender"); }
    };
    // A local service, because this test runs the thread. Both actions are queued before start(),
    // so the failing one comes first.
    ActionSyncService service;
    service.push(std::make_shared<Unpreparable>());
    service.push(std::make_shared<OneMessageAction>(11));
    service.start();
    EXPECT_TRUE(session().waitForActions([](const auto& sent) { return !sent.empty(); }));
    service.stop();
    EXPECT_EQ(packetTypes(session()), (std::vector<int>{11}));
    EXPECT_TRUE(logged("sync action dropped: no sender"));
}

TEST_F(SyncService, ConcurrencyStrokeDrawnWhileTheSyncThreadSendsArrivesWhole) {
    // The data hub's own sync thread sends while this thread draws.
    const auto stroke = std::make_shared<DrawingAction>();
    stroke->setId(newGuid());
    ASSERT_TRUE(stroke->sync());
    // Three more than a multiple of ten: as the messages before the last carry ten each, the last
    // one must carry a rest.
    constexpr int kSamples = 2003;
    VLRender::Gesture::SingleTouchInfo input;
    for (int i = 0; i < kSamples; ++i) {
        input.state = i == 0 ? 0 : i == kSamples - 1 ? 2 : 1;
        input.point = Point(float(i), 1, 0.5f);
        stroke->addInput(input);
        // Lets the sync thread poll in mid-stroke, while addInput() is still adding samples here.
        if (i % 50 == 0) std::this_thread::yield();
    }
    ASSERT_TRUE(session().waitForActions([](const std::vector<std::string>& actions) {
        return !actions.empty() && !json::parse(actions.back())["hasMoreData"].get<bool>();
    }));

    const auto actions = session().actions();
    int next = 0;
    for (size_t m = 0; m < actions.size(); ++m) {
        const json message = json::parse(actions[m]);
        const bool last = m + 1 == actions.size();
        EXPECT_EQ(message["_id"], stroke->getId().str());
        EXPECT_EQ(message["isFragment"], m > 0);
        EXPECT_EQ(message["hasMoreData"], !last) << m;
        if (!last) {
            EXPECT_EQ(message["data"].size(), 10u) << "batches of ten while drawing";
        }
        for (const auto& text : message["data"]) {
            const json sample = json::parse(text.get<std::string>());
            // stoi reads the leading number of the sample text, the x set above to the running
            // index. Comparing it with next finds a lost, doubled or swapped sample, also across
            // message borders.
            EXPECT_EQ(std::stoi(sample["data"].get<std::string>()), next++);
        }
    }
    EXPECT_EQ(next, kSamples);
}

TEST_F(SyncService, ConcurrencyEveryStrokeEndsWithAFinalMessage) {
    // Short strokes whose end sample races the sync thread's poll: the last message of each one
    // must say that no more data follows.
    constexpr int kStrokes = 60;
    std::vector<std::shared_ptr<DrawingAction>> strokes;
    size_t total = 0;
    for (int s = 0; s < kStrokes; ++s) {
        const auto stroke = std::make_shared<DrawingAction>();
        stroke->setId(newGuid());
        strokes.push_back(stroke);
        stroke->sync();
        // The lengths lie around the batch of ten: 9 stays below it, 10 fills it exactly with the
        // end sample, 11 and 12 go past it by 1 and 2.
        const int count = 9 + s % 4;  // 9 to 12 samples
        for (int i = 0; i < count; ++i) {
            const int type = i == 0 ? 0 : i == count - 1 ? 2 : 1;
            stroke->appendSample(
                SequenceData<StylusPoint>(type, StylusPoint(float(i), 0, 0.5f), i));
            if (i >= 8) std::this_thread::yield();
        }
        total += count;
    }
    // Waits for the sample count, not for the flag: a stroke whose last message wrongly promised
    // more data would otherwise look like one still being sent.
    const auto allSamplesSent = [&](const std::vector<std::string>& actions) {
        size_t sent = 0;
        for (const auto& text : actions) sent += json::parse(text)["data"].size();
        return sent == total;
    };
    ASSERT_TRUE(session().waitForActions(allSamplesSent));
    std::map<std::string, std::vector<bool>> moreData;
    for (const auto& text : session().actions()) {
        const json message = json::parse(text);
        // Earlier messages of a stroke may rightly say that more follows, so the check below looks
        // at the last flag.
        moreData[message["_id"]].push_back(message["hasMoreData"]);
    }
    ASSERT_EQ(moreData.size(), size_t(kStrokes));
    for (const auto& [id, flags] : moreData) EXPECT_FALSE(flags.back()) << id;
}
