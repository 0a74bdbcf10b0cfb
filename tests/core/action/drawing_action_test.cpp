/*
 * Checks pen and eraser actions on their data alone, with no view involved: how touch input
 * becomes samples, when a pass counts as a tap, and how JSON is read, written and merged from
 * fragments. The first tests build actions by hand and read the samples or the parsed JSON back.
 * The later ones run on a session fixture, because stamping takes the ink style from the channel
 * board and sending needs a session that records the messages. Sending expects prepareSender
 * first, then input, erased ids and send in that order for each step.
 */
#include "core/action/drawing_action.h"
#include "core/action/action_fragment.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/action/eraser_action.h"
#include "core/hub/topic.h"
#include "render/gesture/single_touch_info.h"
#include "support/engine_fixture.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

using namespace VLCore;
using DataModel::StylusPoint;
using nlohmann::json;

namespace {

// The state goes through unchanged as the type of the sample: 0 begins, 1 moves, 2 ends and 3
// cancels.
VLRender::Gesture::SingleTouchInfo touch(int state, float x, float y, float pressure) {
    VLRender::Gesture::SingleTouchInfo info;
    info.state = state;
    info.point = Point(x, y, pressure);
    return info;
}

// A first message with the members the action kinds share and an empty sample list. Tests add the
// members of their own kind, and turn isFragment on where they need a later piece.
json header(int packetType, bool hasMoreData) {
    return json{{"packetType", packetType},
                {"_id", "0123456789abcdef0123456789abcdef"},
                {"senderId", ""},
                {"sessionId", ""},
                {"pageId", ""},
                {"targetId", ""},
                {"isFragment", false},
                {"hasMoreData", hasMoreData},
                {"data", json::array()}};
}

}  // namespace

TEST(DrawingActions, GestureSamplesKeepPhasePointAndPressure) {
    DrawingAction action;
    EXPECT_EQ(action.getPacketType(), 1);
    action.addInput(touch(0, 10, 20, 0.5f));
    action.addInput(touch(1, 11, 21, 0.7f));
    // No end was put in, so finish adds the closing sample itself: two inputs become three
    // samples, the last one at the zero point and without pressure.
    ASSERT_TRUE(action.finish());
    ASSERT_EQ(action.sampleCount(), 3u);
    EXPECT_EQ(action.sampleAt(1).getType(), 1);
    EXPECT_EQ(action.sampleAt(1).getData(), StylusPoint(11, 21, 0.7f));
    EXPECT_EQ(action.sampleAt(2).getType(), 3) << "an abandoned stroke ends with a cancel";
    EXPECT_EQ(action.sampleAt(2).getData(), StylusPoint(0, 0, 0));
    // The bound suits milliseconds since 1970; a count in seconds or since the start of the
    // program would fall short of it.
    EXPECT_GT(action.sampleAt(0).getOccurTime(), 1700000000000) << "stamped with the wall clock";

    // The eraser is closed by finish in the same way, but with type 2 where the pen got 3, so
    // whatever it has erased stands.
    EraserAction eraser;
    EXPECT_EQ(eraser.getPacketType(), 15);
    eraser.addInput(touch(0, 3, 4, 0.5f));
    ASSERT_TRUE(eraser.finish());
    EXPECT_EQ(eraser.sampleAt(0).getData().getPressure(), 0.5f);
    EXPECT_EQ(eraser.lastSampleType(), 2) << "an eraser pass always ends";
    EXPECT_EQ(eraser.sampleAt(1).getData().getX(), 0.0f);
}

TEST(DrawingActions, TapIsShortAndHardlyMoves) {
    // The cases sit on both limits: a move of 20 within 400 ms is still a tap, while 20.5 within
    // 400 ms or a move of 1 within 401 ms is not. A single sample has neither distance nor
    // duration and counts as a tap.
    const struct {
        std::vector<std::pair<float, int64_t>> samples;  // x and time
        bool tap;
    } cases[] = {
        {{{0, 1000}}, true},
        {{{0, 1000}, {10, 1200}, {20, 1400}}, true},
        {{{0, 1000}, {10, 1200}, {20.5f, 1400}}, false},
        {{{0, 1000}, {1, 1401}}, false},
        {{{0, 1000}, {1, 900}}, false},  // a negative duration is huge unsigned
    };
    for (const auto& c : cases) {
        DrawingAction stroke;
        EraserAction eraser;
        for (const auto& s : c.samples) {
            // The distance runs along x for the stroke and along y for the eraser, so the same
            // limit is tried on both axes and on both sample types.
            stroke.appendSample(SequenceData<StylusPoint>(1, StylusPoint(s.first, 0, 1), s.second));
            eraser.appendSample(SequenceData<Point>(1, Point(0, s.first), s.second));
        }
        EXPECT_EQ(stroke.isTap(), c.tap);
        EXPECT_EQ(eraser.isTap(), c.tap);
    }
}

TEST(DrawingActions, ToJsonCarriesHeaderPageAndPenButNoSamples) {
    DrawingAction action;
    action.setPageNo(4);
    action.addInput(touch(0, 1, 1, 0.5f));
    const json written = json::parse(action.toString());
    EXPECT_EQ(written["pageNo"], 4);
    EXPECT_EQ(written["penStyle"]["penType"], 6);
    EXPECT_FALSE(written.contains("data"));
    // The exact count catches a member that is added or dropped by mistake, which the checks by
    // name above would miss.
    EXPECT_EQ(written.size(), 11u);

    DrawingAction read;
    json message = header(1, false);
    // A page number written as text is not converted. Reading throws the JSON library's type error
    // instead of returning false, so callers have to expect both ways of failing.
    message["pageNo"] = "4";
    EXPECT_THROW(read.fromJson(JsonData(message)), json::type_error);
}

TEST(EraserActions, BodyKeysAndOptionalMembers) {
    EraserAction read;
    json message = header(15, true);
    ASSERT_TRUE(read.fromJson(JsonData(message)));
    // The message names no eraser size, so the action keeps its default of 64 and reading still
    // succeeds.
    EXPECT_EQ(read.getEraserSize(), 64);

    message["eraserSize"] = 30;
    message["erasingType"] = 2;
    message["erasingResult"] = {"11111111-1111-1111-1111-111111111111", "not an id"};
    EraserAction sized;
    ASSERT_TRUE(sized.fromJson(JsonData(message)));
    EXPECT_EQ(sized.getEraserSize(), 30);
    ASSERT_EQ(sized.getErasingResult().size(), 2u);
    // Text that is no id does not fail the message. It keeps its place in the list as an invalid
    // id, so code that walks the list must be ready to meet one.
    EXPECT_FALSE(sized.getErasingResult()[1].isValid());

    // A number in the list is a different matter from odd text: it is the wrong JSON type and
    // throws.
    message["erasingResult"] = {7};
    EXPECT_THROW(EraserAction().fromJson(JsonData(message)), json::type_error);

    sized.setSessionId(Guid("22222222-2222-2222-2222-222222222222"));
    JsonData first;
    sized.writeHeader(first);
    EXPECT_EQ(first.value()["executeMode"], 0);
    EXPECT_EQ(first.value()["eraserSize"], 30);
    EXPECT_EQ(first.value()["erasingType"], 2);
    // The session id set above is written a second time as groupId, in the first header and in the
    // fragment header alike.
    EXPECT_EQ(first.value()["groupId"], "22222222-2222-2222-2222-222222222222");
    EXPECT_EQ(first.value()["isFragment"], false);
    JsonData later;
    sized.writeFragmentHeader(later);
    EXPECT_EQ(later.value()["isFragment"], true);
    EXPECT_EQ(later.value()["groupId"], first.value()["groupId"]);
}

TEST(EraserActions, MergeTakesErasedStrokesAndTheEndOfData) {
    EraserAction action;
    ASSERT_TRUE(action.fromJson(JsonData(header(15, true))));
    json piece = header(15, false);
    piece["isFragment"] = true;
    piece["erasingResult"] = {"33333333-3333-3333-3333-333333333333"};
    // Samples travel as text, one string for each, inside the data array.
    piece["data"] = {SequenceData<Point>(2, Point(1, 1), 5).toString()};
    const auto fragment = std::make_shared<ActionFragment<Point>>();
    ASSERT_TRUE(fragment->fromString(piece.dump()));
    // The action started with more data expected, no erased strokes and no samples. The merge adds
    // the fragment's one id and one sample and takes over its hasMoreData, which is what lets the
    // action complete.
    ASSERT_TRUE(action.merge(fragment));
    EXPECT_FALSE(action.hasMoreData());
    ASSERT_EQ(action.getErasingResult().size(), 1u);
    EXPECT_EQ(action.sampleCount(), 1u);
}

class StampedActions : public VLTest::SessionFixture {};

TEST_F(StampedActions, StampGivesAFreshIdAndTheBoardsInkStyle) {
    getChannelBoard()->getInkStyle().setStrokeThickness(9);
    DrawingAction stroke;
    // Set to false beforehand so that the check below proves stamp turns it on.
    stroke.setLocal(false);
    const Guid target = newGuid();
    stroke.stamp(target);
    const Guid firstId = stroke.getId();
    EXPECT_TRUE(firstId.isValid());
    EXPECT_TRUE(stroke.isLocal());
    EXPECT_EQ(stroke.getTargetId(), target);
    EXPECT_FLOAT_EQ(stroke.getPenStyle().getStrokeThickness(), 9);
    // The target is the same as before, yet the id changes, so each stamp makes a new action as
    // far as receivers can tell.
    stroke.stamp(target);
    EXPECT_NE(stroke.getId(), firstId);

    EraserAction eraser;
    eraser.stamp(target);
    EXPECT_TRUE(eraser.getId().isValid());
    EXPECT_EQ(eraser.getPacketType(), 15);
}

TEST_F(StampedActions, InitLocalTakesTheTargetsPageNumber) {
    ASSERT_TRUE(DataHub::instance()->createTopic("m"));
    // initLocal runs with a topic open that has a page. The hub is one shared instance, so the
    // topic is closed again at the end of the test.
    DataHub::instance()->getTopic()->setPage(std::make_shared<DataModel::Page>());
    getChannelBoard()->getInkStyle().setStrokeColor("#ff00ff00");
    const auto target = std::make_shared<DataModel::Stroke>();
    target->setPageNumber(5);
    DrawingAction stroke;
    ASSERT_TRUE(stroke.initLocal(target));
    EXPECT_EQ(stroke.getPageNo(), 5);
    EXPECT_EQ(stroke.getPenStyle().getStrokeColor(), "#ff00ff00");

    EraserAction eraser;
    // The list is filled first to show that initLocal empties it; otherwise strokes from an
    // earlier pass would be sent with the new one.
    eraser.addErasedStroke(newGuid());
    ASSERT_TRUE(eraser.initLocal(target));
    EXPECT_TRUE(eraser.getErasingResult().empty());
    DataHub::instance()->closeTopic();
}

TEST_F(StampedActions, EachEraserBatchTakesTheStrokesErasedSinceTheLastOne) {
    const auto eraser = std::make_shared<EraserAction>();
    eraser->prepareSender();
    std::vector<std::string> erased;
    for (int i = 0; i < 14; ++i) {
        eraser->addInput(touch(i == 0 ? 0 : 1, float(i), 0, 0.5f));
        // Strokes are erased at i = 0, 3, 6, 9 and 12. Each id is added before send, so it can
        // leave in the same batch as the sample that hit it.
        if (i % 3 == 0) {
            erased.push_back(newGuid().str());
            eraser->addErasedStroke(Guid(erased.back()));
        }
        eraser->send();
    }
    // The end flushes what is left, although it does not fill a batch.
    eraser->addInput(touch(2, 14, 0, 0.5f));
    eraser->send();
    const auto actions = session().actions();
    ASSERT_EQ(actions.size(), 2u);
    std::vector<std::string> sent;
    for (const auto& text : actions) {
        const json message = json::parse(text);
        for (const auto& id : message["erasingResult"]) sent.push_back(id);
    }
    EXPECT_EQ(sent, erased) << "disjoint, in erasing order";
    // The first message holds ten samples, i = 0 to 9, and with them the ids from 0, 3, 6 and 9.
    // The id from 12 is left for the second message.
    EXPECT_EQ(json::parse(actions[0])["erasingResult"].size(), 4u);

    // The parsed object keeps its members sorted by key, so the list is in byte order, where the
    // underscore of _id comes before the lowercase letters. Comparing whole lists makes an extra
    // or a missing key fail.
    const std::vector<std::string> keys = {
        "_id",         "data",    "eraserSize",  "erasingResult", "erasingType",
        "executeMode", "groupId", "hasMoreData", "isFragment",    "meetingId",
        "packetType",  "pageId",  "senderId",    "sessionId",     "targetId"};
    for (const auto& text : actions) {
        const json message = json::parse(text);
        std::vector<std::string> written;
        for (const auto& member : message.items()) written.push_back(member.key());
        EXPECT_EQ(written, keys);
        EXPECT_EQ(message.dump(), text) << "compact, in byte order of the keys";
    }

    EraserAction received;
    ASSERT_TRUE(received.fromString(actions[0]));
    EXPECT_EQ(received.getId(), eraser->getId());
    EXPECT_EQ(received.getEraserSize(), 64);
    EXPECT_EQ(received.getErasingResult().size(), 4u);
    EXPECT_EQ(received.sampleCount(), 10u);
    // The sender still holds its samples after sending them, so the tenth can be compared with the
    // one read back from the text.
    EXPECT_EQ(received.sampleAt(9).toString(), eraser->sampleAt(9).toString());
}
