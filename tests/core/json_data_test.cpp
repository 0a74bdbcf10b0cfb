/*
 * Pins down how JsonData wraps an nlohmann json value: its compact text, the number getters that
 * convert between kinds of number, and the library exceptions that reach the caller when a value
 * does not fit. A lookup by key comes before each conversion, so whether the object is const
 * decides if a missing key gets added on the way.
 */
#include "core/json_data.h"

#include <gtest/gtest.h>

#include <limits>

using nlohmann::json;
using VLCore::JsonData;

namespace {

// Runs the call and returns the text of the JSON type error it raises ("" when none).
template <typename Call>
std::string typeErrorOf(Call call) {
    try {
        // Only type_error is turned into text; another kind of exception leaves the helper and
        // fails the calling test.
        call();
    } catch (const json::type_error& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(JsonData, ToStringIsCompactSortedAndKeepsUtf8) {
    JsonData data(json::object());
    data.value()["b"] = 2;
    data.value()["a"] = 1;
    data.value()["text"] = "白板 x";
    // The keys went in as b, a, text and come out sorted, because the library's default object is
    // an ordered map. The Chinese characters stay as UTF-8 and are not escaped.
    EXPECT_EQ(data.toString(), "{\"a\":1,\"b\":2,\"text\":\"白板 x\"}");
    EXPECT_EQ(data.getType(), 2);
}

TEST(JsonData, NumberGettersTruncateAndConvert) {
    JsonData data(
        json::parse(R"({"f":2.9,"n":-2.9,"t":true,"i":7,"u32":4294967295,"lowest":-2147483648,
        "huge":1e300,"neg":-1e300})"));
    EXPECT_EQ(data.getInt("f"), 2);
    // Truncation goes towards zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(data.getInt("n"), -2);
    EXPECT_EQ(data.getInt("t"), 1);
    // A 32-bit field holds what a peer wrote unsigned.
    EXPECT_EQ(data.getInt("u32"), -1);
    EXPECT_EQ(data.getInt("lowest"), std::numeric_limits<int>::min());
    // A floating-point value beyond the int range is clamped to the nearest limit, unlike an
    // integer beyond it, which throws.
    EXPECT_EQ(data.getInt("huge"), std::numeric_limits<int>::max());
    EXPECT_EQ(data.getInt("neg"), std::numeric_limits<int>::min());
    EXPECT_FLOAT_EQ(data.getFloat("i"), 7.0f);
    EXPECT_FLOAT_EQ(data.getFloat("f"), 2.9f);
    EXPECT_EQ(data.getFloat("huge"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(JsonData(json{{"b", true}}).getBool("b"));
    EXPECT_EQ(JsonData(json{{"s", "x"}}).getString("s"), "x");
}

// Cut to 32 bits, a page number or size would become another, valid-looking one.
TEST(JsonData, IntegersThatFitNo32BitFieldAreRefused) {
    // Just past each end of the accepted range, then the 64-bit extremes. Cut to 32 bits,
    // 4294967297 would read as 1 and -2147483649 as 2147483647.
    for (const char* number : {"4294967296", "4294967297", "18446744073709551615", "-2147483649",
                               "-9223372036854775808"}) {
        const JsonData data(json::parse(std::string("{\"n\":") + number + "}"));
        EXPECT_THROW(data.getInt("n"), json::out_of_range) << number;
    }
}

TEST(JsonData, GettersRaiseTheLibraryTypeErrors) {
    JsonData data(json::parse(R"({"s":"12","n":1,"o":{}})"));
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { data.getInt("s"); },
         "[json.exception.type_error.302] type must be number, but is string"},
        {[&] { data.getFloat("o"); },
         "[json.exception.type_error.302] type must be number, but is object"},
        {[&] { data.getString("n"); },
         "[json.exception.type_error.302] type must be string, but is number"},
        {[&] { data.getBool("s"); },
         "[json.exception.type_error.302] type must be boolean, but is string"},
        {[&] { data.getString("missing"); },
         "[json.exception.type_error.302] type must be string, but is null"},
    };
    for (const auto& c : cases) EXPECT_EQ(typeErrorOf(c.call), c.text);

    JsonData array(json::array({1, 2}));
    // The lookup itself fails on an array, so the error is 305 and the conversion is not reached.
    EXPECT_EQ(typeErrorOf([&] { array.getInt("a"); }),
              "[json.exception.type_error.305] cannot use operator[] with array");
    const JsonData constString(json("text"));
    EXPECT_EQ(typeErrorOf([&] { constString.getValue("a"); }),
              "[json.exception.type_error.305] cannot use operator[] with string");
}

TEST(JsonData, MutableLookupAddsMissingKeysConstLookupDoesNot) {
    JsonData data;
    EXPECT_TRUE(data.getValue("a").is_null());
    EXPECT_EQ(data.toString(), "{\"a\":null}");
    // The key is inserted as null before the conversion to a string throws, so the failed call
    // still leaves "b" in the object.
    EXPECT_ANY_THROW(data.getString("b"));
    EXPECT_EQ(data.toString(), "{\"a\":null,\"b\":null}");

    const JsonData fixed(json{{"x", 1}});
    EXPECT_TRUE(fixed.getValue("y").is_null());
    EXPECT_EQ(typeErrorOf([&] { fixed.getInt("y"); }),
              "[json.exception.type_error.302] type must be number, but is null");
    EXPECT_EQ(fixed.toString(), "{\"x\":1}");
}
