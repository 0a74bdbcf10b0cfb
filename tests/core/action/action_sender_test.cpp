/*
 * Drives strokes and a command through their senders and checks the JSON text that reaches the
 * recording session. Most cases append stylus samples to a prepared action, call send() and
 * compare how the samples were cut into messages of at most ten. A sender has to be prepared
 * first, since send() without one returns false and records nothing. Parsed messages are reduced
 * to flags and sample numbers, so the expectations are mostly plain integers. Other cases fix the
 * exact wire text, rebuild a stroke on the receiving side and check which actions a sequence
 * sender binds to.
 */
#include "core/action/action_fragment.h"
#include "core/action/base_action_sender.h"
#include "core/hub/channel_board.h"
#include "core/action/command_action_sender.h"
#include "core/hub/data_hub.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/action/drawing_action.h"
#include "core/action/eraser_action.h"
#include "core/action/sequence_action_sender.h"
#include "core/hub/topic.h"
#include "io/velorin_service.h"
#include "render/gesture/single_touch_info.h"
#include "support/engine_fixture.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

using namespace VLCore;
using DataModel::StylusPoint;
using nlohmann::json;

namespace {

// The index is stored as x, so a sample can be recognised after the round trip: stylus(1, 7) is
// the point (7, 14, 0.5) at time 1007. In these cases type 0 opens a gesture, 1 continues it, and
// 2 or 3 ends it.
SequenceData<StylusPoint> stylus(int type, int i) {
    return SequenceData<StylusPoint>(type, StylusPoint(float(i), float(2 * i), 0.5f), 1000 + i);
}

// A stroke whose sender is ready, as the sync thread prepares it.
std::shared_ptr<DrawingAction> preparedStroke() {
    auto stroke = std::make_shared<DrawingAction>();
    stroke->setId(Guid("0123456789abcdef0123456789abcdef"));
    stroke->prepareSender();
    return stroke;
}

struct Batch {
    bool isFragment;
    bool hasMoreData;
    std::vector<int> samples;  // x of each sample
    std::string id;
};

std::vector<Batch> batchesOf(const VLTest::RecordingSession& session) {
    std::vector<Batch> batches;
    for (const auto& text : session.actions()) {
        const json message = json::parse(text);
        // The initialisers follow the field order of Batch, with the samples left empty for the
        // loop below to fill.
        Batch batch{message["isFragment"], message["hasMoreData"], {}, message["_id"]};
        for (const auto& sample : message["data"]) {
            // An element of data is a string that itself holds JSON, so it needs a second parse.
            const json parsed = json::parse(sample.get<std::string>());
            // The inner data is comma-separated text starting with x. stoi stops at the decimal
            // point, so "12.000000,24.000000,0.500000" gives 12.
            batch.samples.push_back(std::stoi(parsed["data"].get<std::string>()));
        }
        batches.push_back(batch);
    }
    return batches;
}

// The upper bound is left out: range(20, 25) is 20 to 24, five values.
std::vector<int> range(int from, int to) {
    std::vector<int> values;
    for (int i = from; i < to; ++i) values.push_back(i);
    return values;
}

class OneMessageAction : public BaseAction {
public:
    void prepareSender() override { bindSender(std::make_shared<CommandActionSender>()); }
};

}  // namespace

class Senders : public VLTest::SessionFixture {};

TEST_F(Senders, StrokeDrawnWhilePolledGoesOutInBatchesOfTen) {
    const auto stroke = preparedStroke();
    for (int i = 0; i < 25; ++i) {
        // One send() per sample means most calls find fewer than ten waiting and send nothing. The
        // tenth and twentieth samples complete a batch, and the end sample, number 24, releases
        // the last five.
        stroke->appendSample(stylus(i == 0 ? 0 : i == 24 ? 2 : 1, i));
        stroke->send();
    }
    EXPECT_TRUE(stroke->isSent());
    const auto batches = batchesOf(session());
    ASSERT_EQ(batches.size(), 3u);
    // isFragment is false on the first message alone, and hasMoreData is false on the last alone,
    // which is how a receiver tells the start and the end.
    const struct {
        bool isFragment, hasMoreData;
        std::vector<int> samples;
    } expected[] = {
        {false, true, range(0, 10)}, {true, true, range(10, 20)}, {true, false, range(20, 25)}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(batches[i].isFragment, expected[i].isFragment) << i;
        EXPECT_EQ(batches[i].hasMoreData, expected[i].hasMoreData) << i;
        EXPECT_EQ(batches[i].samples, expected[i].samples) << i;
        EXPECT_EQ(batches[i].id, "01234567-89ab-cdef-0123-456789abcdef");
    }
}

TEST_F(Senders, EndedGestureGoesOutWhole) {
    for (const int terminal : {2, 3}) {
        // A recorder per pass keeps the message of type 2 out of the count for type 3.
        VLTest::SessionRecorder recorder;
        const auto stroke = preparedStroke();
        for (int i = 0; i < 3; ++i) stroke->appendSample(stylus(i == 0 ? 0 : 1, i));
        stroke->appendSample(stylus(terminal, 3));
        stroke->send();
        const auto batches = batchesOf(*recorder);
        // Four samples are below the batch size, but the end sample lets them go. The single
        // message is first and last at once, so both flags are false.
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_FALSE(batches[0].isFragment);
        EXPECT_FALSE(batches[0].hasMoreData);
        EXPECT_EQ(batches[0].samples, range(0, 4));
        EXPECT_TRUE(stroke->isSent());
    }
}

TEST_F(Senders, BacklogLeavesOneBatchPerCallAndWaitsForTen) {
    const auto stroke = preparedStroke();
    for (int i = 0; i < 35; ++i) stroke->appendSample(stylus(i == 0 ? 0 : 1, i));
    // Three calls take 30 of the 35 samples. The other two calls send nothing, because five
    // samples without an end sample have to wait, and those five keep allSent() false.
    for (int call = 0; call < 5; ++call) stroke->send();
    const auto batches = batchesOf(session());
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[2].samples, range(20, 30));
    EXPECT_FALSE(stroke->isSent());
    EXPECT_FALSE(stroke->getSender()->allSent());
}

TEST_F(Senders, EndSampleAfterFullBatchesStillGetsItsLastMessage) {
    const auto stroke = preparedStroke();
    for (int i = 0; i < 20; ++i) stroke->appendSample(stylus(i == 0 ? 0 : 1, i));
    stroke->send();
    stroke->send();
    // allSent() only says that no sample is waiting now. Both full batches left with hasMoreData
    // true, so the stroke still owes a closing message.
    EXPECT_TRUE(stroke->getSender()->allSent());
    stroke->appendSample(stylus(2, 20));
    EXPECT_FALSE(stroke->getSender()->allSent());
    stroke->send();
    // The extra call must add nothing: the count below stays at three.
    stroke->send();
    const auto batches = batchesOf(session());
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[2].samples, std::vector<int>{20});
    EXPECT_FALSE(batches[2].hasMoreData);
    EXPECT_TRUE(batches[2].isFragment);
    EXPECT_TRUE(stroke->isSent());
}

TEST_F(Senders, MessagesCarryTheWholeHeaderAndBodyInKeyOrder) {
    auto& service = VLIO::VelorinService::instance();
    service.setSender("aaaaaaaa-0000-0000-0000-000000000001");
    service.setSessionId("bbbbbbbb-0000-0000-0000-000000000002");
    // Topic and page have to be in place before stamp(), which copies the meeting id and the page
    // id from them.
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting-1"));
    auto page = std::make_shared<DataModel::Page>();
    page->setId(Guid("cccccccc-0000-0000-0000-000000000003"));
    DataHub::instance()->getTopic()->setPage(page);
    getChannelBoard()->getInkStyle().setStrokeColor("#ffff0000");

    const auto stroke = std::make_shared<DrawingAction>();
    stroke->stamp(Guid("dddddddd-0000-0000-0000-000000000004"));
    stroke->setPageNo(2);
    stroke->prepareSender();
    // The id is not chosen here, so the expected text takes it from the action.
    const std::string id = stroke->getId().str();
    for (int i = 0; i < 10; ++i) stroke->appendSample(stylus(i == 0 ? 0 : 1, i));
    stroke->send();
    stroke->appendSample(stylus(2, 10));
    stroke->send();

    // dump() quotes and escapes the text of a sample, giving the string-inside-an-array form used
    // on the wire. A comma precedes every sample but the first.
    std::string samples;
    for (int i = 0; i < 10; ++i)
        samples += std::string(i ? "," : "") + json(stylus(i == 0 ? 0 : 1, i).toString()).dump();
    // Keys are sorted, so penStyle falls between pageNo and senderId. The expected text is split
    // there because only the first message carries a pen style.
    const std::string identity =
        "\"meetingId\":\"meeting-1\",\"packetType\":1,"
        "\"pageId\":\"cccccccc-0000-0000-0000-000000000003\",\"pageNo\":2,";
    const std::string ids =
        "\"senderId\":\"aaaaaaaa-0000-0000-0000-000000000001\","
        "\"sessionId\":\"bbbbbbbb-0000-0000-0000-000000000002\","
        "\"targetId\":\"dddddddd-0000-0000-0000-000000000004\"}";
    const auto actions = session().actions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0], "{\"_id\":\"" + id + "\",\"data\":[" + samples +
                              "],\"executeMode\":0,\"hasMoreData\":true,\"isFragment\":false," +
                              identity +
                              "\"penStyle\":{\"penType\":6,\"strokeColor\":\"#ffff0000\","
                              "\"strokeThickness\":3.0}," +
                              ids);
    EXPECT_EQ(actions[1], "{\"_id\":\"" + id + "\",\"data\":[" +
                              json(stylus(2, 10).toString()).dump() +
                              "],\"executeMode\":0,\"hasMoreData\":false,\"isFragment\":true," +
                              identity + ids);
    EXPECT_NE(actions[0].find("\"data\":[\"{\\\"data\\\":\\\"0.000000,0.000000,0.500000\\\""),
              std::string::npos)
        << "each sample is a JSON string inside data";
    DataHub::instance()->closeTopic();
}

TEST_F(Senders, ReceiverRebuildsTheStrokeFromItsMessages) {
    const auto stroke = preparedStroke();
    stroke->setPageNo(3);
    stroke->getPenStyle().setStrokeThickness(7);
    for (int i = 0; i < 23; ++i) {
        stroke->appendSample(stylus(i == 0 ? 0 : i == 22 ? 2 : 1, i));
        stroke->send();
    }
    const auto actions = session().actions();
    ASSERT_EQ(actions.size(), 3u);
    DrawingAction received;
    // The first message is read as a full action and brings id, page number and pen style. The
    // later ones are read as fragments and add their samples through merge(), in the order sent:
    // 10, 10 and 3.
    ASSERT_TRUE(received.fromString(actions[0]));
    for (size_t i = 1; i < actions.size(); ++i) {
        const auto fragment = std::make_shared<ActionFragment<StylusPoint>>();
        ASSERT_TRUE(fragment->fromString(actions[i]));
        EXPECT_TRUE(received.merge(fragment));
    }
    EXPECT_EQ(received.getId(), stroke->getId());
    EXPECT_EQ(received.getPageNo(), 3);
    EXPECT_FLOAT_EQ(received.getPenStyle().getStrokeThickness(), 7);
    ASSERT_EQ(received.sampleCount(), 23u);
    for (unsigned i = 0; i < 23; ++i) {
        EXPECT_EQ(received.sampleAt(i).toString(), stroke->sampleAt(i).toString());
        EXPECT_EQ(received.sampleAt(i).getData(), stroke->sampleAt(i).getData());
    }
    EXPECT_TRUE(received.hasMoreData()) << "as its first message said";
    // Merging the last fragment does not clear the receiver's flag, so the original is set to
    // match before the whole texts are compared.
    stroke->setHasMoreData(true);
    EXPECT_EQ(received.toString(), stroke->toString());
}

TEST_F(Senders, CommandSenderSendsOneMessagePerCall) {
    const auto action = std::make_shared<OneMessageAction>();
    action->setPacketType(11);
    EXPECT_FALSE(action->send()) << "no sender before prepareSender";
    EXPECT_TRUE(session().actions().empty());
    action->prepareSender();
    EXPECT_TRUE(action->isSent());
    EXPECT_TRUE(action->send());
    EXPECT_TRUE(action->isSent());
    ASSERT_EQ(session().actions().size(), 1u);
    EXPECT_EQ(session().actions()[0], action->toString());
    // For a command the two answers differ: isSent() is true before and after the send, while the
    // sender's own allSent() stays false.
    EXPECT_FALSE(action->getSender()->allSent());
}

TEST_F(Senders, SequenceSendersBindOnlyTheirOwnSampleType) {
    DrawingAction stroke;
    OneMessageAction single;
    SequenceActionSender<Point> points;
    // bind() reports a refusal by returning false: the stroke holds StylusPoint samples rather
    // than Point, the second action has no sample sequence, and null is accepted as an argument
    // but not bound.
    EXPECT_FALSE(points.bind(&stroke));
    EXPECT_FALSE(points.bind(&single));
    EXPECT_FALSE(points.bind(nullptr));
    SequenceActionSender<StylusPoint> stylusSender;
    EXPECT_TRUE(stylusSender.bind(&stroke));
    EXPECT_TRUE(stylusSender.allSent());
    stylusSender.send();
    EXPECT_TRUE(session().actions().empty()) << "nothing to send without samples";
}
