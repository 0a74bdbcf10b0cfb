#include "core/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <stdexcept>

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
        EXPECT_EQ(VLCore::formatFloat(value), VLCore::formatText("%f", static_cast<double>(value)))
            << value;
    }
    EXPECT_EQ(VLCore::formatText("%d:%.2f", 3, 2.5), "3:2.50");
    EXPECT_EQ(VLCore::toFloat("  2.75rest"), 2.75f);
    EXPECT_EQ(VLCore::toFloat("-1e3"), -1000.0f);
}

TEST(NumberText, ToFloatKeepsStofErrors) {
    const struct {
        const char* text;
        bool outOfRange;
    } cases[] = {{"", false}, {"abc", false}, {",5", false}, {"1e50", true}, {"-1e50", true}};
    for (const auto& c : cases) {
        if (c.outOfRange) {
            EXPECT_THROW(
                try { VLCore::toFloat(c.text); } catch (const std::out_of_range& error) {
                    EXPECT_STREQ(error.what(), "stof argument out of range");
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

TEST(NumberText, LeadingIntReadsAsScanfDoesAndSaturates) {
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
