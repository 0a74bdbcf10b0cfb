/*
 * Exercises a page both ways it gets its content: read from JSON or a file, and filled by calls
 * that create or add widgets. The reading tests fix the order of widgets, what is skipped or
 * refused and which errors are raised; the others fix where new widgets are placed and whether the
 * page takes them in. The fixture starts each test with an empty resource service, and localFile
 * registers probe files there.
 */
#include "core/datamodel/page.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/datamodel/live_video_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

using namespace VLCore::DataModel;
using nlohmann::json;
using VLTest::idText;

namespace {

class PageTest : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        // The base set-up runs first; the service is then emptied because it is shared by the
        // process and may hold resources of earlier tests.
        EngineFixture::SetUp();
        VLCache::ResourceService::instance().clear();
    }

    std::shared_ptr<Page> read(const json& object) {
        auto page = std::make_shared<Page>();
        // The check does not stop the test, so a page comes back even when reading returns false.
        EXPECT_TRUE(page->fromJson(VLCore::JsonData(object)));
        return page;
    }

    std::shared_ptr<VLCache::ResourceInfo> localFile(const std::string& name) {
        // The counter gives each file of a test its own identifier, 700 and then 701, so that one
        // resource does not stand in for another.
        auto info = std::make_shared<VLCache::ResourceInfo>(
            idText(700 + m_files++), "file", VLTest::sourcePath("tests/data/probe/" + name), "",
            true);
        VLCache::ResourceService::instance().addResource(info);
        return info;
    }

    int m_files = 0;
};

// Placements pass through single-precision transforms: their numbers agree to a small error.
void expectSameJson(const json& a, const json& b, const std::string& path = "") {
    // Numbers are compared before types, because the library gives 110 and 110.0 different types
    // and the check below would reject them.
    if (a.is_number() && b.is_number()) {
        EXPECT_NEAR(a.get<double>(), b.get<double>(), 1e-3) << path;
        return;
    }
    ASSERT_EQ(a.type(), b.type()) << path;
    if (a.is_object()) {
        // Equal sizes together with every key of a being found in b mean that the key sets are the
        // same. Arrays take the other branch and must match exactly, without the tolerance.
        ASSERT_EQ(a.size(), b.size()) << path;
        for (const auto& item : a.items()) {
            ASSERT_TRUE(b.contains(item.key())) << path << "/" << item.key();
            expectSameJson(item.value(), b.at(item.key()), path + "/" + item.key());
        }
    } else {
        EXPECT_EQ(a, b) << path;
    }
}

std::vector<int> orders(const Page& page) {
    std::vector<int> result;
    for (const auto& widget : page.getWidgets()) result.push_back(widget->getOrder());
    return result;
}

}  // namespace

TEST_F(PageTest, ReadsItsFieldsAtTheBoardSizeOfTheMoment) {
    // Must come before the read: the page copies the board size as it is read, so the change to
    // 2048 further down leaves its width at 1600.
    VLCore::getChannelBoard()->setBoardSize(1600, 900);
    json object = VLTest::pageJson(idText(1));
    object["strokes"] = json::array();
    const auto page = read(object);
    EXPECT_EQ(page->getId().str(), idText(1));
    EXPECT_EQ(page->getBgColor(), "#ffffffff");
    EXPECT_EQ(page->getTitle(), "page");
    EXPECT_EQ(page->getPageNo(), 1);
    EXPECT_EQ(page->getPageSum(), 3);
    EXPECT_EQ(page->getPacketType(), 4);
    EXPECT_FALSE(page->isFragment());
    EXPECT_EQ(page->getBounds(), VLCore::Rect(0, 0, 1600, 900));
    ASSERT_NE(page->getMarkableLayer(), nullptr);
    // The layer exists although the stroke list is empty, and it carries the page's identifier.
    EXPECT_EQ(page->getMarkableLayer()->getId(), page->getId());

    VLCore::getChannelBoard()->setBoardSize(2048, 1280);
    EXPECT_EQ(page->getBoardWidth(), 1600);
}

TEST_F(PageTest, WidgetsComeOutSortedByUnsignedOrder) {
    json object = VLTest::pageJson(idText(1));
    object["widgets"] = {VLTest::widgetJson("TextWidget", idText(2), 5),
                         VLTest::imageWidgetJson(idText(3), 3),
                         VLTest::widgetJson("LiveVideoWidget", idText(4), 4294967295LL),
                         VLTest::widgetJson("OfficeWidget", idText(5), 1),
                         VLTest::widgetJson("TextWidget", idText(6), 3)};
    const auto page = read(object);
    // 4294967295 comes back from getOrder as -1 but sorts last, as the unsigned value it was; a
    // signed comparison would put it first.
    EXPECT_EQ(orders(*page), (std::vector<int>{1, 3, 3, 5, -1}));
    const auto widgets = page->getWidgets();
    EXPECT_EQ(widgets[1]->getId().str(), idText(3));  // equal orders keep their reading order
    EXPECT_EQ(widgets[2]->getId().str(), idText(6));
    EXPECT_EQ(widgets[0]->getModelType(), kModelOfficeWidget);
    for (const auto& widget : widgets) EXPECT_EQ(widget->getParentId(), page->getId());
}

TEST_F(PageTest, UnknownKindsAreSkippedWithTheirChildren) {
    json parent = VLTest::imageWidgetJson(idText(2), 1);
    json grandChild = VLTest::widgetJson("TextWidget", idText(5), 1);
    json child = VLTest::widgetJson("TextWidget", idText(4), 1);
    // A third level, which is not read: the child arrives below with no children of its own.
    child["widgets"] = {grandChild};
    parent["widgets"] = {child, VLTest::widgetJson("NoteWidget", idText(6), 1)};
    json unknown = VLTest::imageWidgetJson(idText(3), 1);
    // Differs from the known kind in case alone, so the match is case-sensitive. Its text child
    // must vanish with it and not move up to the page.
    unknown["widgetType"] = "imagewidget";
    unknown["widgets"] = {VLTest::widgetJson("TextWidget", idText(7), 1)};
    json object = VLTest::pageJson(idText(1));
    object["widgets"] = {parent, unknown};

    const auto page = read(object);
    ASSERT_EQ(page->getWidgets().size(), 1u);
    const auto children = page->getWidgets()[0]->getChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->getId().str(), idText(4));
    EXPECT_EQ(children[0]->getParentId().str(), idText(2));
    EXPECT_TRUE(children[0]->getChildren().empty());

    // Lookup and removal by identifier reach only the page's own widgets, not the children of its
    // widgets.
    EXPECT_EQ(page->findChild(VLCore::Guid(idText(4))), nullptr);
    EXPECT_FALSE(page->removeWidget(VLCore::Guid(idText(4))));
    EXPECT_TRUE(page->removeWidget(VLCore::Guid(idText(2))));
    EXPECT_TRUE(page->getWidgets().empty());
}

// A page read holds at most kMaxWidgets widgets, children counted: those past it are refused,
// which the application is told once with their number; a widget added to a full page is refused
// too, and told.
TEST_F(PageTest, HoldsAtMostItsBoundOfWidgets) {
    const size_t bound = Page::kMaxWidgets;
    json parent = VLTest::imageWidgetJson(idText(2), 1);
    parent["widgets"] = json::array({VLTest::widgetJson("TextWidget", idText(3), 1)});
    json object = VLTest::pageJson(idText(1));
    object["widgets"] = json::array({parent});
    // With the parent and its child, bound + 202 widgets are offered, so 202 are refused. The last
    // number of the message, 1201, fits the length of the page's own list at a bound of 1000: the
    // parent and 1200 texts.
    for (size_t i = 0; i < bound + 200; ++i)
        object["widgets"].push_back(VLTest::widgetJson("TextWidget", idText(10000 + i), 2));
    VLTest::clearAppNotifications();
    const auto page = read(object);
    EXPECT_EQ(page->getWidgets().size(), bound - 1) << "the child takes a place";
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_widgets_refused(" + idText(1) + ",202,1201)"});

    const auto widget = [](int id) {
        auto made = std::make_shared<TextWidget>();
        made->setId(VLCore::Guid(idText(id)));
        return made;
    };
    // Adding succeeds after a read that was cut short because the child's place is not counted
    // here: the page's own widgets go from bound - 1 to bound. The next one would be the 1001st
    // and is refused.
    EXPECT_TRUE(page->addWidget(widget(5)));
    // Dropping the earlier messages leaves just the coming refusal to compare.
    VLTest::clearAppNotifications();
    EXPECT_FALSE(page->addWidget(widget(6))) << "a full page";
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_widgets_refused(" + idText(1) + ",1,1001)"});
    // 10000 is the first text of the loop, so it was among those kept; removing it frees exactly
    // one place.
    EXPECT_TRUE(page->removeWidget(VLCore::Guid(idText(10000))));
    EXPECT_TRUE(page->addWidget(widget(6)));
    EXPECT_EQ(page->getWidgets().size(), bound);
}

TEST_F(PageTest, ReadWritePageLosesNothing) {
    json object = VLTest::pageJson(idText(1));
    json office = VLTest::widgetJson("OfficeWidget", idText(3), 2);
    office["matrixData"] = {{"x0", 110}, {"y0", 20}, {"x1", 410}, {"y1", 220}};
    object["widgets"] = {VLTest::imageWidgetJson(idText(2), 1), office,
                         VLTest::widgetJson("TextWidget", idText(4), 3),
                         VLTest::widgetJson("LiveVideoWidget", idText(5), 4)};
    const auto page = read(object);

    // Written widgets, with the order the actions add, make the same page again.
    json again = VLTest::pageJson(idText(1));
    again["widgets"] = json::array();
    for (const auto& widget : page->getWidgets()) {
        VLCore::JsonData out(json::object());
        ASSERT_TRUE(widget->toJson(out));
        out.value()["order"] = widget->getOrder();
        again["widgets"].push_back(out.value());
    }
    const auto copy = read(again);
    const auto original = page->getWidgets();
    const auto reread = copy->getWidgets();
    ASSERT_EQ(reread.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& a = original[i];
        const auto& b = reread[i];
        // Both sides are written out again, so a value that toJson leaves out would go unnoticed;
        // the transform and the resource identifier are therefore compared directly as well.
        VLCore::JsonData outA(json::object()), outB(json::object());
        a->toJson(outA);
        b->toJson(outB);
        expectSameJson(outA.value(), outB.value());
        for (int m = 0; m < 16; ++m) EXPECT_NEAR(a->getTransform()[m], b->getTransform()[m], 1e-5f);
        EXPECT_EQ(a->getResourceId(), b->getResourceId());
    }
}

TEST_F(PageTest, RequiredKeysAndTypes) {
    json fragment = VLTest::pageJson(idText(1));
    // A number does not pass for a boolean, not even 0. The exact message is compared, so a JSON
    // library that words its errors differently fails here.
    fragment["isFragment"] = 0;
    Page page;
    try {
        page.fromJson(VLCore::JsonData(fragment));
        FAIL();
    } catch (const json::type_error& e) {
        EXPECT_STREQ(e.what(),
                     "[json.exception.type_error.302] type must be boolean, but is number");
    }

    json noType = VLTest::pageJson(idText(1));
    json widget = VLTest::imageWidgetJson(idText(3), 1);
    // The error speaks of null because a missing key is read as a null value. The broken widget
    // stands second, so that the first is already in the page when reading stops.
    widget.erase("widgetType");
    noType["widgets"] = {VLTest::imageWidgetJson(idText(2), 1), widget};
    Page partial;
    try {
        partial.fromJson(VLCore::JsonData(noType));
        FAIL();
    } catch (const json::type_error& e) {
        EXPECT_STREQ(e.what(), "[json.exception.type_error.302] type must be string, but is null");
    }
    EXPECT_EQ(partial.getWidgets().size(), 1u);  // what was read stays
}

TEST_F(PageTest, LoadsAFile) {
    Page missing;
    // A file that is absent gives false, while one that is there but is not valid JSON throws, so
    // callers have to handle both.
    EXPECT_FALSE(missing.loadFile(m_dir.file("none.json").c_str()));
    VLTest::writeFile(m_dir.file("page.json"), VLTest::pageJson(idText(1)).dump());
    Page page;
    EXPECT_TRUE(page.loadFile(m_dir.file("page.json").c_str()));
    EXPECT_EQ(page.getId().str(), idText(1));
    VLTest::writeFile(m_dir.file("bad.json"), "{\"bgColor\":");
    EXPECT_THROW(Page().loadFile(m_dir.file("bad.json").c_str()), json::parse_error);
}

TEST_F(PageTest, CreatedResourceWidgetsArePlacedAtTheirPoint) {
    Page page;
    // The corner of the bounds plus the translation gives the requested point: (0,80) moved by
    // (100,120) is (100,200). At (0,0) and (-5,0) the bounds hold the point themselves and nothing
    // is moved.
    auto image = std::make_shared<VLCache::ResourceInfo>(idText(9), "p", "p.png", "", false);
    const struct {
        VLCore::Rect at;
        VLCore::Rect bounds;
        float dx, dy;
    } cases[] = {
        {{100, 200, 300, 400}, {0, 80, 300, 400}, 100, 120},
        {{0, 0, 300, 400}, {0, 0, 300, 400}, 0, 0},
        {{-5, 0, 300, 400}, {-5, 0, 300, 400}, 0, 0},
    };
    for (const auto& c : cases) {
        const auto widget = page.createResourceWidget(image, c.at);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getBounds(), c.bounds);
        EXPECT_EQ(widget->getTransform(), VLCore::Matrix4().translate(c.dx, c.dy));
        EXPECT_EQ(widget->getResourceId(), image->getResourceId());
        EXPECT_NE(widget->getOrder(), 0);
    }
    // Creating only builds the widget, with an order other than 0 already set; putting it into the
    // page is a separate step.
    EXPECT_TRUE(page.getWidgets().empty());
    auto word = std::make_shared<VLCache::ResourceInfo>(idText(10), "w", "w.docx", "", false);
    EXPECT_EQ(page.createResourceWidget(word, {0, 0, 1, 1})->getModelType(), kModelOfficeWidget);
    // No widget kind shows a zip file, so the result is null and callers must test for it.
    auto zip = std::make_shared<VLCache::ResourceInfo>(idText(11), "z", "z.zip", "", false);
    EXPECT_EQ(page.createResourceWidget(zip, {0, 0, 1, 1}), nullptr);
}

TEST_F(PageTest, AddedResourceWidgetsTakeTheFileProportions) {
    Page page;
    // The rectangle is also an output: its width is kept and its height replaced by the picture's
    // proportions, 400 * 3 / 5 = 240, whatever height came in.
    VLCore::Rect at(10, 20, 400, 999);
    const auto image = page.addResourceWidget(localFile("picture_5x3.png"), at);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(at, VLCore::Rect(10, 20, 400, 240));
    EXPECT_EQ(image->getBounds(), VLCore::Rect(0, 80, 400, 240));
    EXPECT_EQ(image->getTransform(), VLCore::Matrix4().translate(10, -60));
    EXPECT_EQ(page.getWidgets().size(), 1u);

    VLCore::Rect pdfAt(0, 0, 595, 1);
    const auto pdf = page.addResourceWidget(localFile("a4.pdf"), pdfAt);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->getModelType(), kModelOfficeWidget);
    EXPECT_EQ(pdfAt, VLCore::Rect(0, 0, 595, 841));

    VLCore::Rect brokenAt(10, 20, 400, 999);
    // When the picture cannot be read, nothing is added and the caller's rectangle stays as it
    // was.
    EXPECT_EQ(page.addResourceWidget(localFile("truncated.png"), brokenAt), nullptr);
    EXPECT_EQ(brokenAt, VLCore::Rect(10, 20, 400, 999));

    auto word = std::make_shared<VLCache::ResourceInfo>(idText(12), "w", "w.docx", "", false);
    // Set to success first, so that the change to awaiting conversion is seen to come from adding
    // the document. This resource is not a local file, and its rectangle keeps the given size.
    word->setStatus(VLCache::kStatusSuccess);
    VLCore::Rect wordAt(1, 2, 3, 4);
    ASSERT_NE(page.addResourceWidget(word, wordAt), nullptr);
    EXPECT_EQ(word->getStatus(), VLCache::kStatusAwaitingConversion);
    EXPECT_EQ(wordAt, VLCore::Rect(1, 2, 3, 4));
    // The image, the PDF and the word document; the truncated picture left no trace.
    EXPECT_EQ(page.getWidgets().size(), 3u);
}

TEST_F(PageTest, LiveVideoAndTextWidgets) {
    Page page;
    const VLCore::Guid id(idText(20));
    const auto video = page.addLiveVideoWidget(id, 640, 480, VLCore::Rect(1, 2, 3, 4));
    EXPECT_EQ(video->getId(), id);
    // Live video is added at order 0, unlike resource widgets, which get another number when
    // created.
    EXPECT_EQ(video->getOrder(), 0);
    EXPECT_EQ(video->getStreamWidth(), 640);
    EXPECT_EQ(page.findChild(id), video);

    const auto text = page.createTextWidget(VLCore::Guid(idText(21)), "hi", 12, "#ff000000",
                                            "#00000000", VLCore::Rect(1, 2, 3, 4), VLCore::Guid());
    EXPECT_FALSE(text->getParentId().isValid());
    EXPECT_EQ(text->getText(), "hi");
    EXPECT_EQ(text->getFontSize(), 12);
    // Still only the video: a created text is not added to the page, whether or not it is given a
    // parent.
    EXPECT_EQ(page.getWidgets().size(), 1u);
    const auto placed = page.createTextWidget(VLCore::Guid(idText(22)), "", 1, "", "",
                                              VLCore::Rect(), VLCore::Guid(idText(20)));
    EXPECT_EQ(placed->getParentId().str(), idText(20));
    EXPECT_TRUE(orderLess(video, text));

    page.setId(VLCore::Guid());
    // A page without an identifier hands out a fresh one on each call and does not keep it, so a
    // caller needing the same value twice has to hold on to the first.
    EXPECT_TRUE(page.getIdOrNew().isValid());
    EXPECT_NE(page.getIdOrNew(), page.getIdOrNew());
    EXPECT_FALSE(page.getId().isValid());
}
