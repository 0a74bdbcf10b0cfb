/*
 * Writes layout files made of length-prefixed JSON records, loads them and checks the layouts
 * keyed by time, and separately cuts regions out of small I420 pictures. region, layout_body and
 * record nest to build the file's text, and load turns that text into a stream_layout by way of a
 * temporary file. pick_layout moves the object forward, so each sequence of picks starts from a
 * freshly loaded one. The crop tests share nothing with the layout tests.
 */
#include "conference/stream_layout.h"
#include "conference/i420_crop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using velorin::conference::crop_i420;
using velorin::conference::stream_layout;

// One record: the body's length in an 8-byte field as written, then the body.
std::string record(const std::string& body, const char* lengthFormat = "%08zu") {
    // The first 8 characters are kept, so the format has to give at least 8: for a 180-byte body
    // "%08zu" gives 00000180 and "%-8zu" gives 180 with five blanks after it.
    char field[32];
    std::snprintf(field, sizeof field, lengthFormat, body.size());
    return std::string(field, 8) + body;
}

// The JSON library writes numbers the same under every locale.
std::string layout_body(int regionCount, const std::string& regions, int canvasWidth = 640) {
    // regionCount is written as passed and not counted from regions, so a case can announce 2 and
    // supply none.
    nlohmann::json body = {{"canvasWidth", canvasWidth},   {"canvasHeight", 360},
                           {"regionCount", regionCount},   {"baseTime", 1700000000000LL},
                           {"backgroundColor", "#000000"}, {"regions", nlohmann::json::array()}};
    if (!regions.empty()) body["regions"] = nlohmann::json::parse("[" + regions + "]");
    return body.dump();
}

std::string region(int time, double x, long long user = 7) {
    return nlohmann::json{{"mainLayout", 1}, {"uId", user},   {"xCoor", x},  {"yCoor", 0.5},
                          {"width", 0.25},   {"height", 0.5}, {"time", time}}
        .dump();
}

stream_layout load(const std::string& content) {
    VLTest::TempDir dir;
    VLTest::writeFile(dir.file("layout"), content);
    stream_layout layout;
    // The file has to be read here, while dir still exists; the returned object is used after dir
    // is gone.
    layout.load_layout(dir.file("layout"));
    return layout;
}

TEST(StreamLayout, RecordsBuildLayoutsByTime) {
    // The faulty records follow a good one at time 0, and two of them precede a good one at time
    // 10. Expecting {0} there shows that reading stops at the fault and does not skip to the next
    // record.
    const struct {
        const char* what;
        std::string content;
        std::vector<int> times;
        int canvasWidth;
    } cases[] = {
        {"leading zeros and trailing blanks announce the same length",
         record(layout_body(1, region(0, 0.5))) + record(layout_body(1, region(10, 0.5)), "%-8zu"),
         {0, 10},
         640},
        {"region count 0 sets the canvas but adds nothing",
         record(layout_body(0, region(5, 0.5), 1280)),
         {},
         1280},
        {"region count 2 without regions: an empty layout at time 0",
         record(layout_body(2, "")),
         {0},
         640},
        {"a length outside 1..10239 ends the reading",
         record(layout_body(1, region(0, 0.5))) + "00000000" +
             record(layout_body(1, region(10, 0.5))),
         {0},
         640},
        {"a length beyond the record limit ends the reading",
         record(layout_body(1, region(0, 0.5))) + "00010240" + std::string(10240, ' '),
         {0},
         640},
        {"a body that is not the expected JSON ends the reading",
         record(layout_body(1, region(0, 0.5))) + record(R"({"canvasWidth":"wide"})") +
             record(layout_body(1, region(10, 0.5))),
         {0},
         640},
        {"a body cut short by the end of the file ends the reading",
         record(layout_body(1, region(0, 0.5))) + "00000900" + "{",
         {0},
         640},
    };
    for (const auto& c : cases) {
        const stream_layout layout = load(c.content);
        std::vector<int> times;
        for (const auto& [time, list] : layout.layouts()) times.push_back(time);
        EXPECT_EQ(times, c.times) << c.what;
        EXPECT_EQ(layout.canvas_width(), c.canvasWidth) << c.what;
    }
}

// The second record repeats time 3 with user 13. One layout whose two regions start with user 11
// shows that it neither replaced the first nor joined it.
TEST(StreamLayout, RegionsAreCanvasFractionsAndAnEqualTimeKeepsTheFirst) {
    const stream_layout layout =
        load(record(layout_body(2, region(3, 0.5, 11) + "," + region(3, 0.33, 12))) +
             record(layout_body(1, region(3, 0.9, 13))));
    ASSERT_EQ(layout.layouts().size(), 1u);
    const auto& regions = layout.layouts().at(3).regions;
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].user, 11);
    EXPECT_EQ(regions[0].x, 320);
    EXPECT_EQ(regions[0].y, 180);
    EXPECT_EQ(regions[0].width, 160);
    EXPECT_EQ(regions[0].height, 180);
    EXPECT_EQ(regions[1].x, 211) << "640 x 0.33 truncated toward zero";
    EXPECT_EQ(layout.base_time(), 1700000000000LL);
    EXPECT_EQ(layout.background_color(), "#000000");
}

TEST(StreamLayout, APickAdvancesAtMostOneLayout) {
    const std::string file = record(layout_body(1, region(0, 0))) +
                             record(layout_body(1, region(10, 0))) +
                             record(layout_body(1, region(20, 0)));
    // In the first row 5 stays on layout 0, 15 moves to 10, and 25 moves to 20 and stays. In the
    // second all three are due at once, yet the calls still pass through 0, 10 and 20 in turn.
    const struct {
        std::vector<int> picks, expected;
    } cases[] = {
        {{5, 5, 15, 25, 25}, {0, 0, 10, 20, 20}},
        {{25, 25, 25}, {0, 10, 20}},
    };
    for (const auto& c : cases) {
        stream_layout layout = load(file);
        std::vector<int> got;
        for (int t : c.picks) {
            const auto* picked = layout.pick_layout(t);
            got.push_back(picked ? picked->time : -1);
        }
        EXPECT_EQ(got, c.expected);
    }
    stream_layout empty;
    EXPECT_EQ(empty.pick_layout(5), nullptr);
    stream_layout later = load(file);
    EXPECT_EQ(later.pick_layout(-1), nullptr) << "nothing due and nothing picked yet";
}

TEST(CropI420, TakesChromaFromOddSourcePositions) {
    // An 8 x 4 picture: Y counts up, U and V count up from 100 and 200.
    const int stride = 8, height = 4;
    // 32 bytes of Y, then 8 of U from offset 32 and 8 of V from offset 40; the chroma planes are 4
    // x 2.
    std::vector<uint8_t> source(stride * height * 3 / 2);
    for (int i = 0; i < stride * height; ++i) source[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < stride * height / 4; ++i) {
        source[stride * height + i] = static_cast<uint8_t>(100 + i);
        source[stride * height * 5 / 4 + i] = static_cast<uint8_t>(200 + i);
    }
    std::vector<uint8_t> out;
    // From (1, 1) the Y rows start at 1 * 8 + 1 = 9 and at 17; 4 x 2 takes 8 Y, 2 U and 2 V bytes.
    ASSERT_EQ(crop_i420(source.data(), stride, height, out, 1, 1, 4, 2), 0);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8),
              (std::vector<uint8_t>{9, 10, 11, 12, 17, 18, 19, 20}));
    // Columns 1 and 3 of row 1: chroma (0, 0) and (1, 0).
    EXPECT_EQ(out[8], 100);
    EXPECT_EQ(out[9], 101);
    EXPECT_EQ(out[10], 200);
    EXPECT_EQ(out[11], 201);
}

TEST(CropI420, RefusesRegionsOutsideThePicture) {
    const std::vector<uint8_t> source(8 * 4 * 3 / 2, 1);
    // Each row breaks one condition: no data, zero stride or height, negative x or y, 7 + 2 past
    // column 8, 3 + 2 past row 4, an odd width or height, zero width.
    const struct {
        const uint8_t* data;
        int stride, height, x, y, w, h;
    } cases[] = {
        {nullptr, 8, 4, 0, 0, 2, 2},        {source.data(), 0, 4, 0, 0, 2, 2},
        {source.data(), 8, 0, 0, 0, 2, 2},  {source.data(), 8, 4, -1, 0, 2, 2},
        {source.data(), 8, 4, 0, -2, 2, 2}, {source.data(), 8, 4, 7, 0, 2, 2},
        {source.data(), 8, 4, 0, 3, 2, 2},  {source.data(), 8, 4, 0, 0, 3, 2},
        {source.data(), 8, 4, 0, 0, 2, 1},  {source.data(), 8, 4, 0, 0, 0, 2},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(crop_i420(c.data, c.stride, c.height, out, c.x, c.y, c.w, c.h), -1)
            << c.stride << " " << c.height << " " << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_TRUE(out.empty());
    }
    // A region may end exactly at the edge: 0 + 8 equals the stride and 0 + 4 the height.
    std::vector<uint8_t> whole;
    EXPECT_EQ(crop_i420(source.data(), 8, 4, whole, 0, 0, 8, 4), 0) << "the whole picture fits";
}

}  // namespace
