/*
 * Checks the number and text helpers against a second source: literal expected values, the C
 * library's sscanf, or toFloat itself on another path. Two tests put a blank in front of each text
 * to send it to the general reader, then demand the same bits or the same error. The random
 * decimals come from a generator with a fixed seed, so a failing text turns up again on the next
 * run. The tests share no state and can run in any order.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// The test main takes the environment's locale, so under LC_ALL=de_DE.UTF-8 these prove that
// the text forms ignore a decimal comma.
TEST(NumberText, FormatsAndParsesWithADecimalPointInAnyLocale) {
    EXPECT_EQ(VLCore::formatFloat(1.5f), "1.500000");
    EXPECT_EQ(VLCore::formatFloat(-0.25f), "-0.250000");
    // Exactly "%f": rounding of the float's exact value, extremes, non-finite values.
    for (const float value :
         {0.1f, 2.0000005f, 1e-7f, -5e-7f, 123456.789f, 3.4028235e38f, -3.4028235e38f,
          1.17549435e-38f, -0.0f, std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // Widening to double is exact, so both sides round the same stored value. 2.0000005f, for
        // example, is held as about 2.000000477 and prints as 2.000000, not as the source text
        // would suggest.
        EXPECT_EQ(VLCore::formatFloat(value), VLCore::formatText("%f", static_cast<double>(value)))
            << value;
    }
    EXPECT_EQ(VLCore::formatText("%d:%.2f", 3, 2.5), "3:2.50");
    // Leading blanks are skipped and reading stops at the first character that can't belong to the
    // number, so the rest of the text is no error.
    EXPECT_EQ(VLCore::toFloat("  2.75rest"), 2.75f);
    EXPECT_EQ(VLCore::toFloat("-1e3"), -1000.0f);
}

TEST(NumberText, ToFloatKeepsStofErrors) {
    // ",5" must fail even where the locale's decimal mark is a comma, and 1e50 is a well-formed
    // number that lies beyond the largest float, about 3.4e38.
    const struct {
        const char* text;
        bool outOfRange;
    } cases[] = {{"", false}, {"abc", false}, {",5", false}, {"1e50", true}, {"-1e50", true}};
    for (const auto& c : cases) {
        if (c.outOfRange) {
            EXPECT_THROW(
                try { VLCore::toFloat(c.text); } catch (const std::out_of_range& error) {
                    EXPECT_STREQ(error.what(), "stof argument out of range");
                    // Rethrown so that EXPECT_THROW still sees the exception; if it ended here,
                    // the statement would count as one that throws nothing.
                    throw;
                },
                std::out_of_range)
                << c.text;
        } else {
            EXPECT_THROW(
                try { VLCore::toFloat(c.text); } catch (const std::invalid_argument& error) {
                    EXPECT_STREQ(error.what(), "invalid stof argument");
                    throw;
                },
                std::invalid_argument)
                << c.text;
        }
    }
}

// Plain decimals are read in place; a leading blank sends the same number through the general
// reader, which must give the same float or the same error.
TEST(NumberText, PlainDecimalsReadAsTheGeneralReaderDoes) {
    // 16777217 lies halfway between two floats; the long fractions lie just at and above a half.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "1",
                                      "-1",
                                      "10.000000",
                                      "0.500000",
                                      "-0.25",
                                      "123456.789",
                                      "16777217",
                                      "0.1",
                                      "3.4028235",
                                      "340282346638528859811704183484516925440",
                                      "0.00000000000000000000000000000001",
                                      "0.000000000000000000000000000001",
                                      "99999999999999999999999999999999",
                                      "999999999999999999999999999999999999999",
                                      "1.",
                                      ".5",
                                      "-",
                                      "",
                                      "-.5",
                                      "1.2.3",
                                      "1e5",
                                      "1.5e",
                                      "0x10",
                                      "inf",
                                      "-nan",
                                      "+1",
                                      "1 ",
                                      "1x",
                                      "00012.5000",
                                      "0.100000001490116119384765625",
                                      "1.00000005960464477539062500001"};
    // The length is needed because a string made from the pointer alone would end at the NUL. An
    // octal escape takes at most three digits, so the bytes are '1', NUL and '5'.
    texts.push_back(std::string("1\0005", 3));  // a NUL inside
    for (const std::string& text : texts) {
        // Both start at zero, so when both reads throw, the bit comparison below compares equal
        // zeros and the error texts alone decide.
        float plain = 0.0f, general = 0.0f;
        std::string plainError, generalError;
        try {
            plain = VLCore::toFloat(text);
        } catch (const std::exception& error) {
            plainError = error.what();
        }
        try {
            general = VLCore::toFloat(" " + text);
        } catch (const std::exception& error) {
            generalError = error.what();
        }
        EXPECT_EQ(plainError, generalError) << text;
        // A NaN is tested by its class, since its sign and payload may differ. Other values must
        // match bit for bit, so "-0" has to keep its sign, which == would not notice.
        if (std::isnan(general))
            EXPECT_TRUE(std::isnan(plain)) << text;
        else
            EXPECT_EQ(std::memcmp(&plain, &general, sizeof plain), 0) << text << " " << plain;
    }
    EXPECT_EQ(VLCore::toFloat(std::string("1\0005", 3)), 1.0f) << "a NUL ends the number";
}

TEST(NumberText, LeadingCommaPartsAreSplitAtCommasFirstParts) {
    for (const std::string text :
         {"1,2,3", "1,2", "", ",", ",,", "1,,3", "1,2,3,4", " a , b ,c", "x"}) {
        const std::vector<std::string> split = VLCore::splitAtCommas(text);
        // The parts are views and own no characters; text is the loop's own string and stays alive
        // until the comparisons are done.
        std::array<std::string_view, 3> parts;
        // The result only tells whether three parts were found. With fewer, as in "1,2", it is
        // false, but the parts that exist must still be filled; with more, as in "1,2,3,4", the
        // rest is ignored.
        ASSERT_EQ(VLCore::leadingCommaParts(text, parts), split.size() >= 3) << text;
        for (size_t i = 0; i < std::min<size_t>(3, split.size()); ++i)
            EXPECT_EQ(parts[i], split[i]) << text;
    }
}

TEST(NumberText, LeadingIntReadsAsScanfDoesAndSaturates) {
    // Text without a leading number gives 0. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int and the minus sign is no part of the literal.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {" 7th", 7},
                 {"-5", -5},
                 {"x", 0},
                 {"", 0},
                 {"+3", 3},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(VLCore::leadingInt(c.text), c.value) << c.text;
}

// Every text gives what sscanf gives: the same acceptance and the same four bytes.
TEST(NumberText, ArgbTextReadsAsScanfDoes) {
    // A %02x field skips blanks, takes a sign and may be short. "#ff20 0c0" therefore reads as ff,
    // 20, 0c and 0, and "#ff2040c" ends with 0c; both are accepted. The embedded NUL ends the last
    // text for sscanf after "#ff".
    const std::string texts[] = {
        "#ff2040c0",          "#FF2040C0",   "#0aB1c2D3",
        "#ff2040c0 and more", "#ff2040c0ff", "#ff2040c",
        "ff2040c0",           "#",           "",
        "#ff20 0c0",          "# f2040c0",   "#+f2040c0",
        "#0x2040c0",          "#ff2040g0",   std::string("#ff") + '\0' + "2040c0",
    };
    for (const std::string& text : texts) {
        std::array<unsigned, 4> expected{}, read{};
        const bool scanned = std::sscanf(text.c_str(), "#%02x%02x%02x%02x", &expected[0],
                                         &expected[1], &expected[2], &expected[3]) == 4;
        EXPECT_EQ(VLCore::readArgbText(text, read), scanned) << text;
        // On refusal only the verdict has to agree, because sscanf may have stored leading fields
        // already: for "#ff2040g0" it fills three before the g stops it.
        if (scanned) EXPECT_EQ(read, expected) << text;
    }
}

// Decimals of up to 15 digits and 8 decimals are read without the library: each gives the general
// reader's float, halfway points between two floats included. Longer forms take the library's way.
TEST(NumberText, ShortDecimalsReadAsTheGeneralReaderDoes) {
    std::mt19937_64 random(24);
    const auto sameAsGeneral = [](const std::string& text) {
        const float read = VLCore::toFloat(text), general = VLCore::toFloat(" " + text);
        if (std::memcmp(&read, &general, sizeof read) == 0) return true;
        ADD_FAILURE() << text << ": " << read << " against " << general;
        return false;
    };
    for (int i = 0; i < 100000; ++i) {
        const size_t decimals = random() % 10;
        // Leaves at least one digit before the point and gives at most 17 digits in all, so the
        // texts fall on both sides of the limits of 15 digits and 8 decimals.
        const size_t length = decimals + 1 + random() % (17 - decimals);
        std::string text = random() % 2 ? "-" : "";
        for (size_t digit = 0; digit < length; ++digit) {
            // With 5 digits and 2 decimals the point goes in before digit 3, giving three digits,
            // the point and two more. With no decimals the condition is never met and the text has
            // no point.
            if (digit + decimals == length) text += '.';
            text += char('0' + random() % 10);
        }
        // Stops at the first mismatch, so that a broken reader gives one report and not thousands.
        if (!sameAsGeneral(text)) break;
    }
    // Halfway between two floats from 2^23 on: one binary decimal, printed exactly.
    for (int i = 0; i < 100000; ++i) {
        // The fraction is a multiple of 2^-23, so the sum is an exact float from 1 up to, but not
        // including, 2, and ldexp only shifts its exponent. A draw of 1 with exponent 23 gives
        // 8388609.
        const float below = std::ldexp(1.0f + float(random() % (1u << 23)) / float(1u << 23),
                                       23 + int(random() % 20));
        // The sum is exact in double, which has bits to spare for two floats. From 8388609 the
        // next float is 8388610 and the halfway point 8388609.5; from 2^24 on, the halfway points
        // are whole numbers.
        const double halfway = (double(below) + double(std::nextafter(below, 1e30f))) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", random() % 2 ? halfway : -halfway);
        if (!sameAsGeneral(text)) break;
    }
}
