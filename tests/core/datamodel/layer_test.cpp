/*
 * Reads and fills a layer of strokes and selections, then drags out selection rectangles, checking
 * what each keeps. Strokes reach the layer by two paths, parsed by fromJson from strokeJson
 * documents or handed to addStroke as objects from strokeWithId, and both must keep the first
 * stroke of an identifier. Selections are filed the same way, by group identifier.
 */
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/rectangle_info.h"
#include "core/datamodel/selection.h"
#include "core/datamodel/stroke.h"
#include "core/json_data.h"
#include "support/board_json.h"

#include <gtest/gtest.h>

using namespace VLCore::DataModel;
using nlohmann::json;

namespace {

// In pt each point is three numbers closed by a bar, so "1,1,1|2,2,2|" holds two points; the point
// count is what tells two strokes of one identifier apart.
json strokeJson(const std::string& id, const std::string& points) {
    return {{"strokeId", id},
            {"pt", points},
            {"order", 1},
            {"pageNo", 1},
            {"penStyle", {{"strokeThickness", 1}, {"strokeColor", "#ff000000"}, {"penType", 0}}}};
}

std::shared_ptr<Stroke> strokeWithId(const std::string& id) {
    auto stroke = std::make_shared<Stroke>();
    stroke->setId(VLCore::Guid(id));
    return stroke;
}

}  // namespace

TEST(MarkableLayer, ReadsStrokesKeepingTheFirstOfAnId) {
    MarkableLayer layer;
    // The result says whether a list was there, not whether strokes came of it: a missing or null
    // list gives false, an empty array true.
    EXPECT_FALSE(layer.fromJson(VLCore::JsonData(json::object())));
    EXPECT_FALSE(layer.fromJson(VLCore::JsonData(json{{"strokes", nullptr}})));
    EXPECT_TRUE(layer.fromJson(VLCore::JsonData(json{{"strokes", json::array()}})));
    EXPECT_TRUE(layer.getStrokes().empty());

    const std::string id = VLTest::idText(1);
    // Both strokes share one identifier; a point count of 1 rather than 2 shows that the later one
    // did not replace the earlier.
    EXPECT_TRUE(layer.fromJson(VLCore::JsonData(
        json{{"strokes", {strokeJson(id, "1,1,1|"), strokeJson(id, "1,1,1|2,2,2|")}}})));
    ASSERT_EQ(layer.getStrokes().size(), 1u);
    EXPECT_EQ(layer.findStroke(VLCore::Guid(id))->getPointCount(), 1);

    const auto kept = layer.findStroke(VLCore::Guid(id));
    // Comparing pointers proves that the held object itself stays, not an equal copy of the new
    // one.
    layer.addStroke(strokeWithId(id));
    EXPECT_EQ(layer.findStroke(VLCore::Guid(id)), kept);
    layer.removeStroke(VLCore::Guid(id));
    EXPECT_EQ(layer.findStroke(VLCore::Guid(id)), nullptr);
    EXPECT_EQ(layer.getModelType(), kModelMarkableLayer);
}

TEST(MarkableLayer, AFailingStrokeKeepsTheOnesBefore) {
    MarkableLayer layer;
    // Without its order the second stroke throws midway, and nothing is rolled back: a caller that
    // catches the error holds a layer with the strokes read so far.
    json bad = strokeJson(VLTest::idText(2), "1,1,1|");
    bad.erase("order");
    EXPECT_THROW(layer.fromJson(VLCore::JsonData(
                     json{{"strokes", {strokeJson(VLTest::idText(1), "1,1,1|"), bad}}})),
                 json::type_error);
    EXPECT_EQ(layer.getStrokes().size(), 1u);
    EXPECT_THROW(layer.fromJson(VLCore::JsonData(json{{"strokes", 5}})), json::type_error);
}

TEST(MarkableLayer, WalksStrokesInUnsignedIdentifierOrder) {
    MarkableLayer layer;
    // Added from greatest to least, so insertion order cannot pass for sorting. Compared as signed
    // bytes, 0x80 and 0xff would be negative and come before 0x7f.
    for (const char* id : {"ff000000000000000000000000000000", "80000000000000000000000000000000",
                           "7f000000000000000000000000000000"})
        layer.addStroke(strokeWithId(id));
    std::vector<int> firstBytes;
    for (const auto& entry : layer.getStrokes()) firstBytes.push_back(entry.first.bytes()[0]);
    EXPECT_EQ(firstBytes, (std::vector<int>{0x7f, 0x80, 0xff}));
}

TEST(MarkableLayer, FilesSelectionsByGroup) {
    MarkableLayer layer;
    auto first = std::make_shared<Selection>();
    first->setGroupId(VLCore::Guid(VLTest::idText(3)));
    auto second = std::make_shared<Selection>();
    second->setGroupId(VLCore::Guid(VLTest::idText(3)));
    layer.addSelection(first);
    layer.addSelection(second);
    EXPECT_EQ(layer.findSelection(VLCore::Guid(VLTest::idText(3))), first);
    // Finding nothing afterwards also shows that the second selection of the group was dropped
    // when added, not kept waiting behind the first.
    layer.removeSelection(VLCore::Guid(VLTest::idText(3)));
    EXPECT_EQ(layer.findSelection(VLCore::Guid(VLTest::idText(3))), nullptr);
}

TEST(Selection, SpansItsRectangleFromTheStartPoint) {
    RectangleInfo rectangle;
    rectangle.setEdges(10, 20, 110, 70);
    EXPECT_EQ(rectangle.getBounds(), VLCore::Rect(10, 20, 100, 50));
    // Edges are taken as given, without swapping: a right edge of 0 and a left edge of 10 make a
    // width of -10.
    rectangle.setEdges(10, 0, 0, 0);
    EXPECT_EQ(rectangle.getBounds().width(), -10.0f);

    Selection selection;
    selection.setStartPoint(VLCore::Point(50, 50, 0.5f));
    // Unlike setEdges, spanTo puts the corners in order: from (50,50) to (10,80) the left is 10,
    // the top 50, the width 40 and the height 30.
    selection.spanTo(VLCore::Point(10, 80));
    EXPECT_EQ(selection.getBounds(), VLCore::Rect(10, 50, 40, 30));
    EXPECT_EQ(selection.getRectangleInfo().getBounds(), VLCore::Rect(10, 50, 40, 30));
    // Each span is measured from the start point anew, so returning to it leaves an empty
    // rectangle, not the union of earlier spans.
    selection.spanTo(VLCore::Point(50, 50));
    EXPECT_EQ(selection.getBounds(), VLCore::Rect(50, 50, 0, 0));

    BaseModel& model = selection;
    // Bounds set through the base class must land in the rectangle that getRectangleInfo returns,
    // or the two would disagree.
    model.setBounds(VLCore::Rect(1, 2, 3, 4));
    EXPECT_EQ(selection.getRectangleInfo().getBounds(), VLCore::Rect(1, 2, 3, 4));
    EXPECT_EQ(model.getBounds(), VLCore::Rect(1, 2, 3, 4));
    EXPECT_EQ(selection.getMarkableLayer(), nullptr);
    EXPECT_EQ(selection.getModelType(), kModelSelection);
    EXPECT_EQ(rectangle.getModelType(), kModelRectangle);
}

TEST(Selection, KeepsStrokeIdsWithDuplicates) {
    Selection selection;
    const VLCore::Guid a = VLCore::newGuid(), b = VLCore::newGuid();
    selection.addStrokeId(a);
    selection.addStrokeIds({b, a});
    selection.removeStrokeId(VLCore::newGuid());
    EXPECT_EQ(selection.getStrokeIds().size(), 3u);
    // One call takes out both copies of a, so the list a, b, a becomes just b; the unknown
    // identifier removed before it changed nothing.
    selection.removeStrokeId(a);
    EXPECT_EQ(selection.getStrokeIds(), (std::vector<VLCore::Guid>{b}));
    EXPECT_FALSE(selection.getGroupId().isValid());
}
