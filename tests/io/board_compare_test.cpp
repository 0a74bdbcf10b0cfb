#include "support/board_compare.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nlohmann::json;
using VLTest::firstDifference;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Two pages, a widget and two strokes; the change is applied to the page list before dumping.
json board(const std::function<void(std::vector<std::array<float, 3>>&)>& changePoints = nullptr,
           bool withSecondStroke = true, bool swapPages = false) {
    std::vector<std::array<float, 3>> points{{100.5f, 200.25f, 0.5f}, {101.0f, 202.0f, 0.5f}};
    if (changePoints) changePoints(points);
    std::vector<json> strokes{VLTest::strokeDump("s-2", "{\"pen\":1}", points)};
    if (withSecondStroke)
        strokes.push_back(VLTest::strokeDump("s-1", "{\"pen\":1}", {{5, 6, 0.5f}}));
    json pages = json::array();
    pages.push_back(
        VLTest::pageDump("p-1", "#ffffffff",
                         {VLTest::widgetDump("w-1", 4, "0123456789abcdef0123456789abcdef",
                                             {10, 80, 100, 50}, kIdentity)},
                         strokes));
    pages.push_back(VLTest::pageDump("p-2", "#ff000000", {}, {}));
    if (swapPages) std::swap(pages[0], pages[1]);
    return {{"pages", pages}};
}

TEST(BoardCompare, EqualBoardsHaveOneTextWithStrokesInIdOrder) {
    EXPECT_EQ(firstDifference(board(), board()), "");
    // Listed by id, not by arrival: the stacking of concurrent strokes is left open.
    const std::string text = VLTest::boardText(board());
    EXPECT_LT(text.find("\"id\":\"s-1\""), text.find("\"id\":\"s-2\""));
}

TEST(BoardCompare, EachFaultFailsAndNamesItsPath) {
    const struct {
        const char* what;
        json other;
        const char* path;
    } cases[] = {
        {"a point moved by 1e-5", board([](auto& points) { points[1][0] += 1e-5f; }),
         "pages[0:p-1].strokes[1:s-2].points[1]: \"101.000000,202.000000,0.500000\" != "
         "\"101.000008,202.000000,0.500000\""},
        {"a stroke missing", board(nullptr, false),
         "pages[0:p-1].strokes[0].id: \"s-1\" != \"s-2\""},
        {"two pages swapped", board(nullptr, true, true),
         "pages[0].background: \"#ffffffff\" != "
         "\"#ff000000\""},
    };
    for (const auto& c : cases) EXPECT_EQ(firstDifference(board(), c.other), c.path) << c.what;
}

// A widget placed by its mover and rebuilt by the others from the wire's segment: the same
// place up to float rounding, which is not a difference; a move of a thousandth is.
TEST(BoardCompare, TransformsCompareUpToFloatRoundingOnly) {
    const auto placed = [](float y) {
        float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 106, y, 0, 1};
        return json{{"pages",
                     {VLTest::pageDump(
                         "p-1", "#ffffffff",
                         {VLTest::widgetDump("w-1", 4, "", {0, 80, 157, 157}, transform)}, {})}}};
    };
    EXPECT_EQ(firstDifference(placed(61.0f), placed(60.999992f)), "");
    EXPECT_EQ(firstDifference(placed(61.0f), placed(61.001f)),
              "pages[0:p-1].widgets[0:w-1].transform[13]: \"61.000000\" != \"61.000999\"");
}

}  // namespace
