#include "core/json_parse.h"

#include "core/action/drawing_action.h"
#include "core/datamodel/page.h"
#include "core/json_data.h"
#include "core/pipeline/json_filter.h"
#include "core/pipeline/string_data.h"
#include "support/board_json.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>

using nlohmann::json;

namespace {

// `depth` arrays, one inside the other, around a number.
std::string nestedArrays(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + "1" +
           std::string(static_cast<size_t>(depth), ']');
}

std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(static_cast<size_t>(depth), '}');
}

// The text with the first occurrence of `"key":<value>` given a value nested far too deep.
std::string withDeepMember(const json& message, const std::string& key) {
    std::string text = message.dump();
    const std::string member = "\"" + key + "\":";
    const size_t at = text.find(member);
    const size_t valueEnd = text.find_first_of(",}", at + member.size());
    return text.replace(at + member.size(), valueEnd - at - member.size(), nestedArrays(10000));
}

}  // namespace

TEST(JsonParse, NestingBeyondTheLimitIsTheLibrarysParseError) {
    const int limit = VLCore::kMaxJsonDepth;
    for (const std::string& text : {nestedArrays(limit), nestedObjects(limit)})
        EXPECT_NO_THROW(VLCore::parseJson(text)) << text.substr(0, 10);
    for (const std::string& text : {nestedArrays(limit + 1), nestedObjects(limit + 1),
                                    nestedArrays(100000), "[" + nestedObjects(limit) + "]"}) {
        EXPECT_THROW(VLCore::parseJson(text), json::parse_error) << text.substr(0, 10);
        std::istringstream stream(text);
        EXPECT_THROW(VLCore::parseJson(stream), json::parse_error);
        // The check alone, as the session runs it before a parse that must not throw.
        EXPECT_THROW(VLCore::requireJsonDepth(text), json::parse_error);
    }
    EXPECT_EQ(VLCore::parseJson(R"({"a":[1,{"b":null}]})"), json::parse(R"({"a":[1,{"b":null}]})"));
    EXPECT_THROW(VLCore::parseJson("[1,"), json::parse_error);
    // Brackets inside strings are text, escaped quotes included.
    const std::string quoted = "[\"\\\"" + std::string(1000, '[') + "\"]";
    EXPECT_EQ(VLCore::parseJson(quoted), json::parse(quoted));
}

// A string ends at the first quote after an even run of backslashes (none included): brackets up
// to there are text, brackets after it count, and the error names the byte that passed the limit.
TEST(JsonParse, EscapeRunsDecideWhereAStringEndsForTheDepthCheck) {
    const std::string deep(static_cast<size_t>(VLCore::kMaxJsonDepth) + 1, '[');
    const struct {
        std::string before;
        bool stringClosed;
    } cases[] = {
        {R"("")", true},     {R"("\")", false},     {R"("\\")", true},       {R"("\\\")", false},
        {R"("\\\\")", true}, {R"("a\"b\\")", true}, {R"("[{\u005c")", true}, {R"("\\\"[)", false},
        {R"(")", false},     {R"("\"\"")", true},   {R"({"k":"\\"})", true}, {R"("x\)", false},
    };
    for (const auto& [before, stringClosed] : cases) {
        const std::string text = before + deep;
        try {
            VLCore::requireJsonDepth(text);
            EXPECT_FALSE(stringClosed) << before;
        } catch (const json::parse_error& error) {
            EXPECT_TRUE(stringClosed) << before;
            EXPECT_EQ(error.byte, text.size()) << before;
        }
    }
}

// This thread's CPU seconds so far: what the machine's load leaves alone.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// CPU seconds a parse of the text takes, the best of a few runs.
double parseSeconds(const std::string& text, int runs) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const double start = threadSeconds();
        const json value = VLCore::parseJson(text);
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

std::string flatArray(const std::string& element, size_t count) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + element;
    return text + "]";
}

// A short packed message can hold a long flat array: its parse must not grow with the square of
// the number of objects (an array of 10^6 took hours before).
TEST(JsonParse, TimeGrowsLinearlyWithTheNumberOfObjects) {
    const struct {
        std::string element;
        size_t largest;
    } cases[] = {{"{}", 1000000}, {R"({"a":{}})", 100000}, {"[[]]", 100000}};
    for (const auto& [element, largest] : cases) {
        const double perObjectSmall = parseSeconds(flatArray(element, 10000), 3) / 10000;
        for (size_t count = 1000; count <= largest; count *= 10) {
            const double seconds = parseSeconds(flatArray(element, count), 1);
            // Linear time leaves the cost per object flat; 10x is room for the caches of a larger
            // text.
            EXPECT_LT(seconds / count, 10 * perObjectSmall + 1e-6)
                << count << " x " << element << ": " << seconds << " s";
        }
    }
}

// Each reader of text from peers, servers or files: before the limit, copying or printing such a
// value overflowed the stack.
TEST(JsonParse, DeepTextFromOutsideIsRefusedByEveryReader) {
    VLCore::DrawingAction drawing;
    const std::string drawingText = withDeepMember(drawing.toJson().value(), "penStyle");
    EXPECT_THROW(VLCore::DrawingAction().fromString(drawingText), json::parse_error);

    VLTest::TempDir dir;
    json page = VLTest::pageJson(VLTest::idText(1));
    page["strokes"] = json::array();
    for (const char* key : {"widgets", "strokes"}) {
        const std::string path = dir.file(std::string(key) + ".json");
        VLTest::writeFile(path, withDeepMember(page, key));
        EXPECT_THROW(VLCore::DataModel::Page().loadFile(path.c_str()), json::parse_error) << key;
    }

    VLCore::JsonFilter filter{VLCore::JsonData(json{{"name", "json"}})};
    VLCore::StringData message(drawingText);
    EXPECT_THROW(filter.process(&message), json::parse_error);
}
