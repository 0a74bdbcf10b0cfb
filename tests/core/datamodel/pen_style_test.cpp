/*
 * Pins down how a pen style, a stylus point and a matrix's corner data are written as JSON or text
 * and read back. The writers wrap a pen style or the corner data in an outer key, while the
 * readers take the inner object, so those two forms are tested apart. Input that can't be read
 * ends in one of two ways: a point's text with too few parts returns false, while missing members
 * and bad numbers throw. The tests fix the exact exception ids and messages, so a change in how a
 * member is looked up shows here.
 */
#include "core/datamodel/pen_style.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_data.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace VLCore::DataModel;
using nlohmann::json;

TEST(PenStyle, DefaultsAndColourComponents) {
    PenStyle style;
    EXPECT_EQ(style.getStrokeThickness(), 3.0f);
    EXPECT_EQ(style.getStrokeColor(), "#ff000000");
    EXPECT_EQ(style.getRed(), 0.0f);
    EXPECT_EQ(style.getAlpha(), 1.0f);

    // Alpha comes first in the text: 80 hex is 128, so alpha reads 128/255, and the ff after it is
    // red.
    style.setStrokeColor("#80ff0000");
    EXPECT_EQ(style.getRed(), 1.0f);
    EXPECT_EQ(style.getGreen(), 0.0f);
    EXPECT_EQ(style.getBlue(), 0.0f);
    EXPECT_FLOAT_EQ(style.getAlpha(), 128.0f / 255.0f);

    // Not "#AARRGGBB": the text is kept, the components are not touched.
    style.setStrokeColor("0xfff2f2f2");
    EXPECT_EQ(style.getStrokeColor(), "0xfff2f2f2");
    EXPECT_EQ(style.getRed(), 1.0f);
    EXPECT_FLOAT_EQ(style.getAlpha(), 128.0f / 255.0f);
}

TEST(PenStyle, WritesPenTypeSixCompactAndSorted) {
    PenStyle style;
    // The type set here does not reach the output: 6 is written for it and for a default style
    // alike.
    style.setPenType(2);
    style.setStrokeThickness(4.5f);
    style.setStrokeColor("#ff112233");
    // Keys come out in alphabetical order because the JSON library keeps object members sorted,
    // whatever order they were added in.
    EXPECT_EQ(style.toString(),
              R"({"penStyle":{"penType":6,"strokeColor":"#ff112233","strokeThickness":4.5}})");
    EXPECT_EQ(PenStyle().toString(),
              R"({"penStyle":{"penType":6,"strokeColor":"#ff000000","strokeThickness":3.0}})");
}

TEST(PenStyle, ReadsTheInnerObject) {
    PenStyle style;
    // The reader wants the members themselves, without the "penStyle" wrapper that toString puts
    // around them. The whole number 7 is accepted for a float.
    ASSERT_TRUE(style.fromString(R"({"penType":2,"strokeColor":"#ff0000ff","strokeThickness":7})"));
    EXPECT_EQ(style.getPenType(), 2);
    EXPECT_EQ(style.getStrokeThickness(), 7.0f);
    EXPECT_EQ(style.getBlue(), 1.0f);

    const PenStyle fromObject(
        json{{"penType", 1}, {"strokeColor", "#ff00ff00"}, {"strokeThickness", 2}});
    EXPECT_EQ(fromObject.getGreen(), 1.0f);
    EXPECT_EQ(fromObject.getPenType(), 1);
}

TEST(PenStyle, MissingMembersRaiseTheLibraryErrors) {
    PenStyle style;
    try {
        // A missing colour reaches the string conversion as null, so the error is about a type
        // (302). The missing thickness below is reported as an absent key (403), and a handler for
        // one does not catch the other.
        style.fromJson(VLCore::JsonData(json{{"penType", 1}, {"strokeThickness", 2}}));
        FAIL();
    } catch (const json::type_error& e) {
        EXPECT_EQ(e.id, 302);
        EXPECT_STREQ(e.what(), "[json.exception.type_error.302] type must be string, but is null");
    }
    try {
        PenStyle(json{{"penType", 1}, {"strokeColor", "#ff000000"}});
        FAIL();
    } catch (const json::out_of_range& e) {
        EXPECT_EQ(e.id, 403);
        EXPECT_STREQ(e.what(), "[json.exception.out_of_range.403] key 'strokeThickness' not found");
    }
    EXPECT_THROW(style.fromString("not json"), json::parse_error);
}

TEST(StylusPoint, TextFormRoundTrips) {
    StylusPoint point(1.5f, 2.0f, 0.5f);
    EXPECT_EQ(point.toString(), "1.500000,2.000000,0.500000");
    json out = json::object();
    point.toJson(out);
    EXPECT_EQ(out.dump(), R"({"data":"1.500000,2.000000,0.500000"})");

    StylusPoint read;
    ASSERT_TRUE(read.fromString(point.toString()));
    EXPECT_EQ(read, point);
    // The offsets are 3 and 4, giving exactly 5. The pressures differ by 0.4 and do not count;
    // with them the result would be about 5.016.
    EXPECT_EQ(point.distanceTo(StylusPoint(4.5f, 6.0f, 0.9f)), 5.0f);
}

TEST(StylusPoint, TextReaderCases) {
    // The odd starting values show whether a failed read has overwritten part of the point.
    StylusPoint point(9, 9, 9);
    EXPECT_FALSE(point.fromString("1,2"));
    EXPECT_EQ(point, StylusPoint(9, 9, 9));
    // A fourth part is ignored, and text after a number is skipped, so " 3px" below reads as 3.
    EXPECT_TRUE(point.fromString("1,2,0.25,99"));
    EXPECT_EQ(point, StylusPoint(1, 2, 0.25f));
    EXPECT_TRUE(point.fromString(" 3px,4,1"));
    EXPECT_EQ(point.x(), 3.0f);
    // An empty part is not taken as zero but throws, and 1e99 throws because it is beyond the
    // range of a float.
    EXPECT_THROW(point.fromString("1,,2"), std::invalid_argument);
    EXPECT_THROW(point.fromString("1e99,1,1"), std::out_of_range);
}

// The point's text is read in place, inside the message that holds it: each text must read as
// its parts split out and read one by one, however the message goes on after it.
TEST(StylusPoint, InPlaceReadMatchesTheSplitParts) {
    std::vector<std::string> texts = {"10.000000,20.000000,0.500000",
                                      "1,2,0.25,99",
                                      "1,2",
                                      "",
                                      ",,",
                                      "1,,2",
                                      "-0,-1.5,2",
                                      " 3px,4,1",
                                      "1e99,1,1",
                                      "1,x,1e99",
                                      "1,1e99,x",
                                      "+1,0x10,inf",
                                      "1.5.5,2.,.5",
                                      "99999999999999999999999999999999,1,1"};
    // The length is given because construction from a plain literal would stop at the NUL. The
    // escape takes three octal digits, so the 9 is a character of its own and the text has 7
    // characters.
    texts.push_back(std::string("1\0009,2,3", 7));  // a NUL inside
    for (const std::string& text : texts) {
        // The reference result: all three numbers are converted before the point is assigned, so a
        // throw leaves it as it was. The outcome is returned as text so that success, refusal and
        // error message compare alike.
        const auto splitRead = [&](StylusPoint& point) -> std::string {
            const std::vector<std::string> parts = VLCore::splitAtCommas(text);
            if (parts.size() < 3) return "false";
            try {
                point = StylusPoint(VLCore::toFloat(std::string(parts[0])),
                                    VLCore::toFloat(std::string(parts[1])),
                                    VLCore::toFloat(std::string(parts[2])));
            } catch (const std::exception& error) {
                return error.what();
            }
            return "true";
        };
        const auto inPlaceRead = [&](StylusPoint& point) -> std::string {
            // The tail begins with a digit and more commas to catch a reader that runs past its
            // view: "1,2" would then look like "1,25,6" and be accepted instead of refused.
            const std::string message = text + "5,6\",\"occurTime\":1}";
            try {
                return point.fromText(std::string_view(message).substr(0, text.size())) ? "true"
                                                                                        : "false";
            } catch (const std::exception& error) {
                return error.what();
            }
        };
        StylusPoint expected(9, 9, 9), read(9, 9, 9);
        EXPECT_EQ(inPlaceRead(read), splitRead(expected)) << text;
        EXPECT_EQ(read, expected) << text;
    }
}

TEST(StylusPoint, JsonReaderNamesTheMissingKey) {
    StylusPoint point;
    // The JSON reader takes separate x, y and pressure members, not the single "data" text that
    // toJson writes.
    EXPECT_TRUE(point.fromJson(VLCore::JsonData(json{{"x", 1}, {"y", 2}, {"pressure", 0.5}})));
    EXPECT_EQ(point, StylusPoint(1, 2, 0.5f));
    try {
        point.fromJson(VLCore::JsonData(json{{"x", 1}, {"y", 2}}));
        FAIL();
    } catch (const json::out_of_range& e) {
        EXPECT_EQ(e.id, 403);
        EXPECT_STREQ(e.what(), "[json.exception.out_of_range.403] key 'pressure' not found");
    }
}

TEST(MatrixData, JsonAndTextForms) {
    MatrixData data;
    // The arguments go corner by corner, x0, y0, x1, y1, while the sorted output puts x1 before
    // y0.
    data.set(1.5f, 2, -3, 4.25f);
    EXPECT_EQ(data.toString(), R"({"data":{"x0":1.5,"x1":-3.0,"y0":2.0,"y1":4.25}})");

    MatrixData read;
    ASSERT_TRUE(read.fromString(R"({"x0":1.5,"y0":2,"x1":-3,"y1":4.25})"));
    EXPECT_EQ(read.getX0(), 1.5f);
    EXPECT_EQ(read.getY1(), 4.25f);

    try {
        // The absent y1 is seen as null, so the failure is a type error and not a missing key.
        read.fromJson(VLCore::JsonData(json{{"x0", 1}, {"y0", 1}, {"x1", 1}}));
        FAIL();
    } catch (const json::type_error& e) {
        EXPECT_EQ(e.id, 302);
        EXPECT_STREQ(e.what(), "[json.exception.type_error.302] type must be number, but is null");
    }
}
