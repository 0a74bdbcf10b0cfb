/*
 * Reads selection results and selections from JSON, folds fragments into a selection, and starts a
 * local selection on a live board. The result tests pass the message of resultJson through
 * fromJson and look at the rectangle, the transform, the stroke ids and the JSON written back. The
 * merge test begins with an action that expects more data and then hands it fragments with the
 * same id. The local test opens a topic and sets a page before it calls initLocal, since the group
 * written in the headers is the board's id.
 */
#include "core/action/selection_action.h"
#include "core/action/action_fragment.h"
#include "core/action/selection_result_action.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

namespace {

// The message has no diagonal of its own; tests that look at the transform add x0, y0, x1 and y1.
json resultJson(const char* rect) {
    json message = VLTest::actionJson(12, VLTest::idText(1), VLTest::idText(2));
    message["groupId"] = VLTest::idText(3);
    message["rect"] = rect;
    message["strokes"] = {VLTest::idText(10), VLTest::idText(11)};
    return message;
}

}  // namespace

TEST(SelectionResults, ReadTheRectangleStrokesAndTheMoveOfTheDiagonal) {
    SelectionResultAction identity;
    json moved = resultJson("10,20,30,40");
    // The rectangle is x, y, width and height, so 10,20,30,40 ends at 10 + 30 = 40 and 20 + 40 =
    // 60. The diagonal given here is the same one, so the transform must be the identity, up to
    // rounding.
    moved.update(json{{"x0", 10}, {"y0", 20}, {"x1", 40}, {"y1", 60}});
    ASSERT_TRUE(identity.fromJson(JsonData(moved)));
    EXPECT_EQ(identity.getRect(), Rect(10, 20, 30, 40));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(identity.getTransform()[i], Matrix4()[i], 1e-5) << "maps onto itself: " << i;
    EXPECT_EQ(identity.getGroupId(), Guid(VLTest::idText(3)));
    EXPECT_EQ(identity.getStrokes(),
              (std::list<Guid>{Guid(VLTest::idText(10)), Guid(VLTest::idText(11))}));

    SelectionResultAction shifted;
    // The blank before the first number must not disturb the reading. The diagonal from 0,0 to
    // 10,10 goes to 5,5 and 15,15, which keeps its length and direction, so the transform is a
    // plain move and the origin lands on 5,5.
    json shift = resultJson(" 0,0,10,10");
    shift.update(json{{"x0", 5}, {"y0", 5}, {"x1", 15}, {"y1", 15}});
    ASSERT_TRUE(shifted.fromJson(JsonData(shift)));
    float x = 0, y = 0;
    shifted.getTransform().map(0, 0, x, y);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 5);

    SelectionResultAction flat;
    json level = resultJson("0,0,10,10");
    level.update(json{{"x0", 5}, {"y0", 5}, {"x1", 5}, {"y1", 15}});
    flat.fromJson(JsonData(level));
    // Compared exactly rather than within a tolerance, because the matrix must still be the one
    // the action was built with.
    EXPECT_EQ(flat.getTransform(), Matrix4()) << "x0 equal to x1 leaves the transform alone";
}

TEST(SelectionResults, ARectangleOfOtherThanFourPartsReadsNoStrokes) {
    SelectionResultAction result;
    EXPECT_FALSE(result.fromJson(JsonData(resultJson("1,2,3"))));
    EXPECT_TRUE(result.getStrokes().empty());

    SelectionResultAction bad;
    try {
        // Four parts pass the count, so the failure comes from converting x and leaves fromJson as
        // an exception, not as a false return.
        bad.fromJson(JsonData(resultJson("1,x,3,4")));
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "invalid stof argument");
    }
}

TEST(SelectionResults, WriteTheHeaderGroupAndStrokes) {
    SelectionResultAction result;
    result.fromJson(JsonData(resultJson("1,2,3,4")));
    const json written = json::parse(result.toString());
    EXPECT_EQ(written["groupId"], VLTest::idText(3));
    EXPECT_EQ(written["strokes"], json({VLTest::idText(10), VLTest::idText(11)}));
    EXPECT_EQ(written["packetType"], 12);
    // The rectangle is read but not written back.
    EXPECT_FALSE(written.contains("rect"));
}

TEST(Selections, KeepTheLatestResultAFragmentCarries) {
    const std::string id = VLTest::idText(1), sender = VLTest::idText(2);
    json first = VLTest::actionJson(2, id, sender, true);
    first["groupId"] = VLTest::idText(3);
    first["data"] = {VLTest::sampleText(0, "1.000000,1.000000", 1000)};
    const auto selection = std::make_shared<SelectionAction>();
    ASSERT_TRUE(selection->fromJson(JsonData(first)));
    EXPECT_EQ(selection->getGroupId(), Guid(VLTest::idText(3)));

    json carrying = VLTest::fragmentJson(2, id, sender, true);
    carrying["data"] = {VLTest::sampleText(1, "2.000000,2.000000", 1010)};
    carrying["selectionResult"] = resultJson("1,2,3,4");
    const auto withResult = std::make_shared<ActionFragment<Point>>();
    withResult->fromJson(JsonData(carrying));
    EXPECT_TRUE(selection->merge(withResult));
    ASSERT_TRUE(selection->getSelectionResult());
    EXPECT_EQ(selection->getSelectionResult()->getRect(), Rect(1, 2, 3, 4));

    // A fragment that brings no result must not clear the one already held, so the selection still
    // points to the very object that withResult carried. The samples add up to 1 + 1 + 1 = 3.
    json plain = VLTest::fragmentJson(2, id, sender, false);
    plain["data"] = {VLTest::sampleText(2, "3.000000,3.000000", 1020)};
    const auto without = std::make_shared<ActionFragment<Point>>();
    without->fromJson(JsonData(plain));
    EXPECT_TRUE(selection->merge(without));
    EXPECT_EQ(selection->getSelectionResult(), withResult->getSelectionResult());
    EXPECT_EQ(selection->sampleCount(), 3u);
    EXPECT_FALSE(selection->merge(std::make_shared<SelectionResultAction>()));
    EXPECT_FALSE(selection->getExecutor()) << "received only; the pool counts it executed";
    EXPECT_TRUE(selection->isExecuted());
}

class LocalSelections : public VLTest::EngineFixture {};

TEST_F(LocalSelections, BelongToTheBoardsGroupAndWriteItInEveryHeader) {
    ASSERT_TRUE(DataHub::instance()->createTopic("m"));
    DataHub::instance()->getTopic()->setPage(std::make_shared<DataModel::Page>());
    SelectionAction selection;
    ASSERT_TRUE(selection.initLocal(std::make_shared<DataModel::Stroke>()));
    ASSERT_TRUE(getChannelBoard()->getBoardId().isValid());
    const std::string group = getChannelBoard()->getBoardId().str();
    EXPECT_EQ(selection.getGroupId().str(), group);

    JsonData first;
    ASSERT_TRUE(selection.writeHeader(first));
    JsonData fragment;
    ASSERT_TRUE(selection.writeFragmentHeader(fragment));
    const struct {
        const char* what;
        const json& message;
        bool isFragment;
    } cases[] = {{"first", first.value(), false}, {"fragment", fragment.value(), true}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.message["groupId"], group) << c.what;
        EXPECT_EQ(c.message["executeMode"], 0) << c.what;
        EXPECT_EQ(c.message["isFragment"], c.isFragment) << c.what;
        EXPECT_EQ(c.message["_id"], selection.getId().str()) << c.what;
    }
    EXPECT_EQ(first.value()["packetType"], 2);
    EXPECT_EQ(first.value()["pageNo"], 0);
    // The page number goes into the first message alone; fragments are matched to their action by
    // id.
    EXPECT_FALSE(fragment.value().contains("pageNo"));
    // The topic belongs to the DataHub singleton and not to this test, so it has to be closed
    // here.
    DataHub::instance()->closeTopic();
}
