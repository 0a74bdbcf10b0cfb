/*
 * Damages a complete page document in one place per case and checks which exception, if any,
 * leaves Page::fromJson. fullPage supplies the document, an Edit from the table changes it, and
 * readPage turns the outcome into a Raised value to compare with the expected one. The first case
 * changes nothing, which proves that the errors in the others come from their edits.
 */
#include "cache/resource_service.h"
#include "core/datamodel/page.h"
#include "core/json_data.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using nlohmann::json;
using VLTest::idText;

namespace {

json stroke() {
    return {{"strokeId", idText(40)},
            {"pt", "1,2,0.5|"},
            {"order", 1},
            {"pageNo", 1},
            {"penStyle", {{"strokeThickness", 1}, {"strokeColor", "#ff000000"}, {"penType", 0}}}};
}

// The case table reaches widgets by position: 0 is the image with a child, 1 the text, 2 the live
// video, 3 the office document. Reordering them would aim the edits at the wrong kind.
json fullPage() {
    json page = VLTest::pageJson(idText(1));
    page["strokes"] = json::array({stroke()});
    json image = VLTest::imageWidgetJson(idText(2), 1);
    image["widgets"] = json::array({VLTest::widgetJson("TextWidget", idText(3), 1)});
    page["widgets"] = {image, VLTest::widgetJson("TextWidget", idText(4), 2),
                       VLTest::widgetJson("LiveVideoWidget", idText(5), 3),
                       VLTest::widgetJson("OfficeWidget", idText(6), 4)};
    return page;
}

// What a reader may raise for a document it cannot read: the library's JSON errors and the
// number conversions' standard errors. Anything else (or a crash) is a fault.
enum Raised { kNothing, kTypeError, kOutOfRange, kInvalidNumber, kNumberRange };

// The library's out_of_range does not derive from std::out_of_range, so the two are told apart
// whatever the order of the handlers. An exception of another type passes through and fails the
// test.
Raised readPage(const json& document) {
    try {
        VLCore::DataModel::Page page;
        page.fromJson(VLCore::JsonData(document));
        return kNothing;
    } catch (const json::type_error&) {
        return kTypeError;
    } catch (const json::out_of_range&) {
        return kOutOfRange;
    } catch (const std::invalid_argument&) {
        return kInvalidNumber;
    } catch (const std::out_of_range&) {
        return kNumberRange;
    }
}

class MalformedJson : public VLTest::EngineFixture {
protected:
    // The resource service is one instance for the whole process, so it is emptied lest its
    // entries reach the next test.
    void TearDown() override { VLCache::ResourceService::instance().clear(); }
};

}  // namespace

TEST_F(MalformedJson, PageDocumentsRaiseTheNamedErrors) {
    using Edit = std::function<void(json&)>;
    // The returned edit runs after this call has ended, so it captures index, key and value by
    // copy; references to them would dangle.
    const auto widget = [](int index, const char* key, json value) -> Edit {
        return [=](json& page) { page["widgets"][index][key] = value; };
    };
    // Takes a way to reach an object and a key to remove from it, so one helper serves the page,
    // the image and its resource information.
    const auto without = [](std::function<json&(json&)> at, const char* key) -> Edit {
        return [=](json& page) { at(page).erase(key); };
    };
    // The reference return type matters here and in the next two: a deduced type would be a copy,
    // and erasing from it would leave the document whole.
    const auto image = [](json& page) -> json& { return page["widgets"][0]; };
    const auto resource = [](json& page) -> json& { return page["widgets"][0]["resourceInfo"]; };
    const auto top = [](json& page) -> json& { return page; };
    // Size matters for whole numbers but not for floating ones: 4294967295 still fits 32 unsigned
    // bits and passes, 4294967297 raises out_of_range, while 1e300 is read without an error. Null
    // is accepted for the widgets list but is a type error for isFragment and order.
    const struct {
        const char* what;
        // May replace the whole document, as the root cases do, and not just a member of it.
        Edit edit;
        // Bad numbers inside pt raise standard errors, as they are converted from text: "1,,2|"
        // holds an empty number, and 1e99 is beyond the float limit of about 3.4e38.
        Raised raised;
    } cases[] = {
        {"complete", [](json&) {}, kNothing},
        {"root array", [](json& page) { page = json::array(); }, kTypeError},
        {"root string", [](json& page) { page = "page"; }, kTypeError},
        {"root null", [](json& page) { page = nullptr; }, kTypeError},
        {"no bgColor", without(top, "bgColor"), kTypeError},
        {"no pageId", without(top, "pageId"), kTypeError},
        {"pageNo text", [](json& page) { page["pageNo"] = "1"; }, kTypeError},
        {"pageNo huge", [](json& page) { page["pageNo"] = 1e300; }, kNothing},
        {"pageSum unsigned", [](json& page) { page["pageSum"] = 4294967295ULL; }, kNothing},
        {"pageSum beyond 32 bits", [](json& page) { page["pageSum"] = 18446744073709551615ULL; },
         kOutOfRange},
        {"pageNo beyond 32 bits", [](json& page) { page["pageNo"] = 4294967297LL; }, kOutOfRange},
        {"isFragment null", [](json& page) { page["isFragment"] = nullptr; }, kTypeError},
        {"widgets null", [](json& page) { page["widgets"] = nullptr; }, kNothing},
        {"widgets object", [](json& page) { page["widgets"] = json::object(); }, kTypeError},
        {"widget a number", [](json& page) { page["widgets"][0] = 5; }, kTypeError},
        {"widgetType number", widget(0, "widgetType", 4), kTypeError},
        {"no left", without(image, "left"), kTypeError},
        {"left text", widget(0, "left", "10"), kTypeError},
        {"left huge", widget(0, "left", 1e300), kNothing},
        {"order null", widget(0, "order", nullptr), kTypeError},
        {"order huge", widget(0, "order", -1e300), kNothing},
        {"onwerId number", widget(0, "onwerId", 1), kTypeError},
        {"_id number", widget(0, "_id", 1), kTypeError},
        {"no resourceInfo", without(image, "resourceInfo"), kTypeError},
        {"resourceInfo array", widget(0, "resourceInfo", json::array()), kTypeError},
        {"no md5sum", without(resource, "md5sum"), kTypeError},
        {"matrixData text", widget(0, "matrixData", "1,2,3,4"), kTypeError},
        {"matrixData partial", widget(0, "matrixData", {{"x0", 1}}), kTypeError},
        {"matrixData huge",
         widget(0, "matrixData", {{"x0", 1e300}, {"y0", 0}, {"x1", -1e300}, {"y1", 1}}), kNothing},
        {"no currentPageNumber", without(image, "currentPageNumber"), kTypeError},
        {"child widgets text", widget(0, "widgets", "none"), kTypeError},
        {"text fontSize text", widget(1, "fontSize", "18"), kTypeError},
        {"text without text", [](json& page) { page["widgets"][1].erase("text"); }, kTypeError},
        {"video size huge", widget(2, "streamWidth", 1e300), kNothing},
        {"video size text", widget(2, "streamHeight", "480"), kTypeError},
        {"strokes number", [](json& page) { page["strokes"] = 3; }, kTypeError},
        {"stroke without pt", [](json& page) { page["strokes"][0].erase("pt"); }, kTypeError},
        {"stroke pt doubled separator", [](json& page) { page["strokes"][0]["pt"] = "1,,2|"; },
         kInvalidNumber},
        {"stroke pt huge", [](json& page) { page["strokes"][0]["pt"] = "1e99,1,1|"; },
         kNumberRange},
        {"stroke without penStyle", [](json& page) { page["strokes"][0].erase("penStyle"); },
         kTypeError},
        {"stroke penStyle partial",
         [](json& page) {
             // Keys missing inside penStyle raise the library's out_of_range, whereas the other
             // missing keys in this table end in a type error.
             page["strokes"][0]["penStyle"] = {{"penType", 1}};
         },
         kOutOfRange},
        {"stroke short colour",
         [](json& page) { page["strokes"][0]["penStyle"]["strokeColor"] = "#f"; }, kNothing},
        {"stroke matrixData object",
         [](json& page) { page["strokes"][0]["matrixData"] = json::object(); }, kTypeError},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one edit cannot carry over into the next.
        json document = fullPage();
        c.edit(document);
        EXPECT_EQ(readPage(document), c.raised) << c.what;
    }
}
