/*
 * Checks how board widgets are read from JSON, written back and placed. A widget has an
 * untransformed rectangle and a transform; on the wire the transform appears only as the two
 * opposite corners of the rectangle after it has been applied, and the reader works the matrix out
 * again from them. Most tests compare such corners with the matrix or its mapping, down to the
 * last bit for pure moves. Others fix what differs by kind: which keys are written, how page
 * numbers go out, and whether resources are registered with the shared resource service.
 */
#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/live_video_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/json_data.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VLCore::DataModel;
using nlohmann::json;
using VLTest::idText;

namespace {

// Empties the shared resource service before each test, because reading a widget can register a
// resource there and an entry left by one test would falsify a lookup in another.
class Widget : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VLCache::ResourceService::instance().clear();
    }
};

// Serialises a widget to text. A refused write is recorded as a failure here, but the text is
// still returned, so the caller's comparison runs too.
std::string written(BaseModel& widget) {
    VLCore::JsonData out(json::object());
    EXPECT_TRUE(widget.toJson(out));
    return out.toString();
}

}  // namespace

TEST_F(Widget, ReadsItsIdPlacementOrderAndResource) {
    json object = VLTest::imageWidgetJson(idText(1), 77);
    // Both id keys are present with different values to show that "_id" wins; "widgetId" is used
    // further down once "_id" is gone.
    object["widgetId"] = idText(2);
    ImageWidget widget;
    ASSERT_TRUE(widget.fromJson(VLCore::JsonData(object)));
    EXPECT_EQ(widget.getId().str(), idText(1));
    EXPECT_EQ(widget.getBounds(), VLCore::Rect(10, 20, 300, 200));
    EXPECT_EQ(widget.getOrder(), 77);
    EXPECT_EQ(widget.getOwnerId().str(), idText(999));
    EXPECT_EQ(widget.getCurrentPageNumber(), 2);
    EXPECT_EQ(widget.getResourceId().str(), idText(5077));
    // Reading the widget also registers its resource, so the service can find it by id afterwards.
    EXPECT_NE(VLCache::ResourceService::instance().findResource(widget.getResourceId()), nullptr);
    EXPECT_EQ(widget.getTypeTags(), (std::vector<int>{0, 1}));
    EXPECT_EQ(widget.getTransform(), VLCore::Matrix4());  // no "matrixData"

    object.erase("_id");
    ImageWidget byWidgetId;
    byWidgetId.fromJson(VLCore::JsonData(object));
    EXPECT_EQ(byWidgetId.getId().str(), idText(2));
}

TEST_F(Widget, OrderReadsAsUnsigned) {
    // The order is wrapped to 32 bits and handed out as a signed int, so 4294967295 and -1 both
    // come back as -1.
    const struct {
        json value;
        int expected;
    } cases[] = {{true, 1}, {-1, -1}, {12.9, 12}, {4294967295LL, -1}};
    for (const auto& c : cases) {
        json object = VLTest::widgetJson("TextWidget", idText(1), 0);
        object["order"] = c.value;
        TextWidget widget;
        widget.fromJson(VLCore::JsonData(object));
        EXPECT_EQ(widget.getOrder(), c.expected) << c.value.dump();
    }
    json object = VLTest::widgetJson("TextWidget", idText(1), 0);
    // Text is not converted to a number, even when it holds only digits.
    object["order"] = "5";
    TextWidget widget;
    try {
        widget.fromJson(VLCore::JsonData(object));
        FAIL();
    } catch (const json::type_error& e) {
        EXPECT_STREQ(e.what(),
                     "[json.exception.type_error.302] type must be number, but is string");
    }
}

TEST_F(Widget, WritesTheBoardJsonByteForByte) {
    ImageWidget widget;
    widget.fromJson(VLCore::JsonData(VLTest::imageWidgetJson(idText(1), 77)));
    // Moves the corners from (10, 20) and (310, 220) to (15, 26) and (315, 226). Those go into
    // "matrixData", while left, top, width and height stay as they were before the transform.
    widget.setTransform(VLCore::Matrix4().translate(5, 6));
    // A current page of 0 is written as 1 by an image widget.
    widget.setCurrentPageNumber(0);
    EXPECT_EQ(written(widget), R"({"_id":"00000000-0000-0000-0000-000000000001","bgColor":null,)"
                               R"("currentPageNumber":1,"fontSize":0.0,"height":200.0,"left":10.0,)"
                               R"("matrixData":{"x0":15.0,"x1":315.0,"y0":26.0,"y1":226.0},)"
                               R"("onwerId":"00000000-0000-0000-0000-000000000000",)"
                               R"("resourceInfo":{"localPath":"C:\\files\\picture.png",)"
                               R"("md5sum":"0123456789abcdef0123456789abcdef","name":"file",)"
                               R"("resourceId":"00000000-0000-0000-0000-000000005077",)"
                               R"("resourceStatus":"Uploading","type":"Image"},)"
                               R"("top":20.0,"widgetType":"ImageWidget","width":300.0})");
}

TEST_F(Widget, WrittenJsonReadsBackWithTheSamePlacement) {
    ImageWidget widget;
    widget.setBounds(VLCore::Rect(10, 20, 300, 200));
    // Two corners carry four numbers, just enough for an angle, one common scale and a
    // translation. That is why the scale is equal on both axes: unequal scales would not survive
    // the trip.
    widget.setTransform(VLCore::Matrix4().rotateZ(30).scale(1.5f, 1.5f).translate(40, 50));
    VLCore::JsonData out(json::object());
    widget.toJson(out);
    // The order is not among the keys a widget writes, so it is put in by hand before reading
    // back.
    out.value()["order"] = 1;
    out.value()["resourceInfo"] = VLTest::resourceJson(idText(3), "Image", "a.png", "");

    ImageWidget copy;
    copy.fromJson(out);
    EXPECT_EQ(copy.getId(), widget.getId());
    EXPECT_EQ(copy.getBounds(), widget.getBounds());
    // Indices 0, 1, 4 and 5 are the rotation and scale part, 12 and 13 the translation. The
    // tolerance is needed because the matrix is recomputed from rounded corners.
    for (int i : {0, 1, 4, 5, 12, 13})
        EXPECT_NEAR(copy.getTransform()[i], widget.getTransform()[i], 1e-3f) << i;
}

TEST_F(Widget, MatrixDataNullOrADegenerateDiagonalLeavesTheTransform) {
    json object = VLTest::imageWidgetJson(idText(1), 1);
    object["matrixData"] = nullptr;
    ImageWidget widget;
    widget.fromJson(VLCore::JsonData(object));
    EXPECT_EQ(widget.getTransform(), VLCore::Matrix4());

    // A rectangle without size has a diagonal of length zero, from which neither angle nor scale
    // can be worked out, so the corners sent are ignored.
    object["width"] = 0;
    object["height"] = 0;
    object["matrixData"] = {{"x0", 1}, {"y0", 1}, {"x1", 50}, {"y1", 50}};
    ImageWidget empty;
    empty.fromJson(VLCore::JsonData(object));
    EXPECT_EQ(empty.getTransform(), VLCore::Matrix4());
}

TEST_F(Widget, TextKeepsOnlyTheTranslationVideoTheWholeTransform) {
    // The diagonal (10,20)-(310,220) turned by 90 degrees about its start and moved by (5, 5).
    const json rotated = {{"x0", 15}, {"y0", 25}, {"x1", -185}, {"y1", 325}};
    json text = VLTest::widgetJson("TextWidget", idText(1), 1);
    text["matrixData"] = rotated;
    text["resourceInfo"] = VLTest::resourceJson(idText(4), "Image", "a.png", "");
    TextWidget textWidget;
    textWidget.fromJson(VLCore::JsonData(text));
    EXPECT_EQ(textWidget.getTransform()[0], 1.0f);
    EXPECT_EQ(textWidget.getTransform()[1], 0.0f);
    // A text widget takes no notice of "resourceInfo": it keeps no resource id and registers
    // nothing.
    EXPECT_FALSE(textWidget.getResourceId().isValid());
    EXPECT_EQ(VLCache::ResourceService::instance().findResource(VLCore::Guid(idText(4))), nullptr);

    json video = VLTest::widgetJson("LiveVideoWidget", idText(2), 1);
    video["matrixData"] = rotated;
    LiveVideoWidget videoWidget;
    ASSERT_TRUE(videoWidget.fromJson(VLCore::JsonData(video)));
    // Index 1 holds the sine of the angle, which is 1 for 90 degrees.
    EXPECT_NEAR(videoWidget.getTransform()[1], 1.0f, 1e-5f);
    float x, y;
    videoWidget.getTransform().map(10, 20, x, y);
    EXPECT_NEAR(x, 15, 1e-3f);
    EXPECT_NEAR(y, 25, 1e-3f);
    // The text widget keeps the translation column of the whole matrix, not the move of (5, 5).
    // The turn about (10, 20) is part of that column: x' = 35 - y and y' = x + 15, so it is
    // shifted by (35, 15).
    EXPECT_NEAR(textWidget.getTransform()[12], videoWidget.getTransform()[12], 1e-3f);
    EXPECT_NEAR(textWidget.getTransform()[13], videoWidget.getTransform()[13], 1e-3f);
}

// A block that was only moved arrives where its drawer has it, to the last bit: the corners'
// difference is the translation.
TEST_F(Widget, AMovedBlockKeepsItsTranslationExactly) {
    const float left = 612.345f, top = 388.77f, width = 237.1f, height = 91.3f;
    const struct {
        const char* name;
        float dx, dy;
    } cases[] = {{"not moved", 0.0f, 0.0f}, {"moved", 12.25f, -7.5f}, {"far", 1033.0f, 455.125f}};
    for (const char* type : {"TextWidget", "ImageWidget"}) {
        for (const auto& c : cases) {
            json object = VLTest::widgetJson(type, idText(1), 1);
            object["left"] = left;
            object["top"] = top;
            object["width"] = width;
            object["height"] = height;
            object["matrixData"] = {{"x0", left + c.dx},
                                    {"y0", top + c.dy},
                                    {"x1", left + width + c.dx},
                                    {"y1", top + height + c.dy}};
            // makeWidget picks the class from the JSON, and the widget is then filled by its own
            // fromJson. The null check comes first so that an unknown type fails the test and does
            // not crash it.
            const auto widget = VLCore::DataModel::Page::makeWidget(VLCore::JsonData(object));
            ASSERT_TRUE(widget && widget->fromJson(VLCore::JsonData(object))) << type;
            const VLCore::Matrix4& transform = widget->getTransform();
            // Compared with the rounded difference and not with dx: 612.345 + 1033 lies above
            // 1024, where floats are spaced twice as far apart as around 612, so the subtraction
            // need not give back exactly 1033.
            EXPECT_EQ(transform[12], (left + c.dx) - left) << type << " " << c.name;
            EXPECT_EQ(transform[13], (top + c.dy) - top) << type << " " << c.name;
            EXPECT_EQ(transform[0], 1.0f) << type << " " << c.name;
            EXPECT_EQ(transform[1], 0.0f) << type << " " << c.name;
        }
    }
}

// A block moved and scaled lands with its corners where the drawer put them, to the precision
// the wire keeps them in: worked out through the segments' frames, the transform maps the block's
// corners onto the corners sent within a few units of the last place of a float.
TEST_F(Widget, AMovedAndScaledBlockPutsItsCornersWhereTheyWereSent) {
    const float left = 612.345f, top = 388.77f, width = 237.1f, height = 91.3f;
    const struct {
        const char* name;
        float scale, dx, dy;
    } cases[] = {{"grown", 1.75f, 12.25f, -7.5f},
                 {"shrunk", 0.4f, -301.5f, 220.125f},
                 {"grown far", 3.125f, 1033.0f, 455.125f}};
    for (const auto& c : cases) {
        const float x0 = left + c.dx, y0 = top + c.dy;
        // The far corner is measured from the moved near corner, so the block is scaled about its
        // own top left and both axes share one scale.
        const float x1 = x0 + width * c.scale, y1 = y0 + height * c.scale;
        json object = VLTest::widgetJson("ImageWidget", idText(1), 1);
        object["left"] = left;
        object["top"] = top;
        object["width"] = width;
        object["height"] = height;
        object["matrixData"] = {{"x0", x0}, {"y0", y0}, {"x1", x1}, {"y1", y1}};
        const auto widget = VLCore::DataModel::Page::makeWidget(VLCore::JsonData(object));
        ASSERT_TRUE(widget && widget->fromJson(VLCore::JsonData(object))) << c.name;
        const VLCore::Matrix4& transform = widget->getTransform();
        float mappedX0 = 0, mappedY0 = 0, mappedX1 = 0, mappedY1 = 0;
        transform.map(left, top, mappedX0, mappedY0);
        transform.map(left + width, top + height, mappedX1, mappedY1);
        // Four times the gap between the value's magnitude and the next larger float. A fixed
        // tolerance would be too strict for large coordinates or too loose for small ones. The 1e9
        // only gives the direction, and the absolute value keeps the step outward for negative
        // numbers.
        const auto ulps = [](float value) {
            return 4 * std::nextafter(std::fabs(value), 1e9f) - 4 * std::fabs(value);
        };
        EXPECT_NEAR(mappedX0, x0, ulps(x0)) << c.name;
        EXPECT_NEAR(mappedY0, y0, ulps(y0)) << c.name;
        EXPECT_NEAR(mappedX1, x1, ulps(x1)) << c.name;
        EXPECT_NEAR(mappedY1, y1, ulps(y1)) << c.name;
        EXPECT_FLOAT_EQ(transform[0], c.scale) << c.name;
        EXPECT_FLOAT_EQ(transform[5], c.scale) << c.name;
    }
}

TEST_F(Widget, OfficeDocumentsTakeTheConvertedSize) {
    json object = VLTest::widgetJson("OfficeWidget", idText(1), 3);
    object["resourceInfo"] =
        VLTest::resourceJson(idText(10), "Word", "report.docx", "0123456789abcdef0123456789abcdef");
    object["currentPageNumber"] = 3;
    OfficeWidget plain;
    plain.fromJson(VLCore::JsonData(object));
    EXPECT_EQ(plain.getBounds(), VLCore::Rect(10, 20, 300, 200));

    // With a converted document present, its 800 by 600 replaces the widget's own width and
    // height, while left and top are kept.
    object["resourceInfo"]["pdf"] = {
        {"type", "PDF"}, {"name", "report.pdf"}, {"md5", "fedcba9876543210fedcba9876543210"},
        {"width", 800},  {"height", 600},        {"resourceStatus", "Success"}};
    OfficeWidget converted;
    converted.fromJson(VLCore::JsonData(object));
    EXPECT_EQ(converted.getBounds(), VLCore::Rect(10, 20, 800, 600));
    EXPECT_EQ(converted.getPageNumber(), 3);
    EXPECT_EQ(converted.getCurrentPageNumber(), 3);

    const json out = json::parse(written(converted));
    EXPECT_EQ(out["pageNo"], 3);
    EXPECT_EQ(out["currentPageNumber"], 3);
    EXPECT_EQ(out["widgetType"], "OfficeWidget");
    EXPECT_EQ(out["resourceInfo"]["type"], "Word");
    // The converted document is only read: writing gives the resource itself and leaves "pdf" out.
    EXPECT_FALSE(out["resourceInfo"].contains("pdf"));

    converted.setPageNumber(0);
    // An office widget writes its page number under both keys and ignores the current page, so the
    // 9 never appears. A 0 stays 0 here, unlike the image widget, which writes 1.
    converted.setCurrentPageNumber(9);
    const json zero = json::parse(written(converted));
    EXPECT_EQ(zero["pageNo"], 0);
    EXPECT_EQ(zero["currentPageNumber"], 0);
    converted.setPageNumber(5);
    EXPECT_EQ(json::parse(written(converted))["currentPageNumber"], 5);
}

TEST_F(Widget, KindsWriteTheirOwnKeys) {
    LiveVideoWidget video;
    video.setId(VLCore::Guid(idText(7)));
    // The size is written as unsigned 32-bit numbers, so -1 goes out as 4294967295. Comparing the
    // dumped text checks the exact digits.
    video.setStreamSize(-1, 480);
    const json videoOut = json::parse(written(video));
    EXPECT_EQ(videoOut["streamWidth"].dump(), "4294967295");
    EXPECT_EQ(videoOut["streamHeight"].dump(), "480");
    EXPECT_EQ(videoOut["widgetType"], "LiveVideoWidget");
    EXPECT_FALSE(videoOut.contains("resourceInfo"));

    json text = VLTest::widgetJson("TextWidget", idText(8), 1);
    // The fraction is cut off, not rounded, and a text widget writes the size as the whole number
    // 18, where an image widget writes 0.0.
    text["fontSize"] = 18.7;
    TextWidget textWidget;
    textWidget.fromJson(VLCore::JsonData(text));
    EXPECT_EQ(textWidget.getFontSize(), 18);
    // With no transform the corners in "matrixData" are those of the rectangle itself, from (10,
    // 20) to (310, 220).
    EXPECT_EQ(written(textWidget),
              R"({"_id":"00000000-0000-0000-0000-000000000008","bgColor":"#00ffffff",)"
              R"("currentPageNumber":2,"fontSize":18,"height":200.0,"left":10.0,)"
              R"("matrixData":{"x0":10.0,"x1":310.0,"y0":20.0,"y1":220.0},)"
              R"("onwerId":"00000000-0000-0000-0000-000000000000","text":"hello",)"
              R"("textColor":"#ff000000","top":20.0,"widgetType":"TextWidget","width":300.0})");

    // A plain markable widget passes itself off as an image widget, both in its JSON and in its
    // model type.
    MarkableWidget bare;
    EXPECT_EQ(json::parse(written(bare))["widgetType"], "ImageWidget");
    EXPECT_EQ(bare.getModelType(), kModelImageWidget);
}

TEST_F(Widget, NamesAndChildren) {
    EXPECT_EQ(widgetTypeFromName("imagewidget"), 0);
    EXPECT_EQ(widgetTypeFromName("OfficeWidget"), kModelOfficeWidget);
    EXPECT_EQ(widgetTypeName(6), "");
    EXPECT_EQ(widgetTypeName(kModelLiveVideoWidget), "LiveVideoWidget");

    ImageWidget parent;
    auto child = std::make_shared<TextWidget>();
    auto other = std::make_shared<TextWidget>();
    parent.addChild(child);
    parent.addChild(other);
    // Added a second time on purpose: after one removal no entry for this child may be left, and
    // the other child must still be there.
    parent.addChild(child);
    parent.removeChild(child->getId());
    ASSERT_EQ(parent.getChildren().size(), 1u);
    EXPECT_EQ(parent.getChildren()[0], other);
    // Removing an id that matches no child changes nothing.
    parent.removeChild(VLCore::newGuid());
    EXPECT_EQ(parent.getChildren().size(), 1u);
    EXPECT_NE(parent.getMarkableLayer(), nullptr);
    EXPECT_TRUE(parent.isSupported());
}

TEST_F(Widget, LayerReadsTheStrokesOfTheWidget) {
    json object = VLTest::imageWidgetJson(idText(1), 1);
    // The explicit array keeps the braces from being read as an object; its single element is one
    // stroke, whose point text is closed by the final separator.
    object["strokes"] = json::array(
        {{{"strokeId", idText(50)},
          {"pt", "1,2,3|"},
          {"order", 1},
          {"pageNo", 2},
          {"penStyle", {{"strokeThickness", 1}, {"strokeColor", "#ff000000"}, {"penType", 0}}}}});
    ImageWidget widget;
    widget.fromJson(VLCore::JsonData(object));
    // The strokes sit in the widget's JSON but end up in its layer, which must therefore exist by
    // the time the widget is read.
    EXPECT_EQ(widget.getMarkableLayer()->getStrokes().size(), 1u);
}
