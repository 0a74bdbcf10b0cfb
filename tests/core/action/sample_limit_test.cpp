/*
 * Runs checkReceivedSamples over a table of raw message texts around the limit
 * kMaxSequenceSamples. Texts marked refused must throw std::length_error with the exact message,
 * sender included, and the others must pass without an exception. The two builders supply the long
 * arrays and objects that are spliced into those texts.
 */
#include "core/action/sample_limit.h"
#include "core/guid.h"
#include "support/board_json.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace VLCore;

namespace {

// A JSON array of count zeros, or an object of count members.
std::string zeros(size_t count) {
    // The first element is written outside the loop, so a count of 3 gives [0,0,0] and a count of
    // 0 would still give one element.
    std::string text = "[0";
    for (size_t i = 1; i < count; ++i) text += ",0";
    return text + "]";
}

std::string members(size_t count) {
    std::string text = "{\"k0\":0";
    for (size_t i = 1; i < count; ++i) text += ",\"k" + std::to_string(i) + "\":0";
    return text + "}";
}

}  // namespace

// The text is measured as the readers would read its document: only the top level's "data".
TEST(ReceivedSampleCounts, OnlyTheTopLevelDataCountsAsTheReadersCountIt) {
    const std::string sender = VLTest::idText(9);
    const std::string over = zeros(kMaxSequenceSamples + 1);
    // One sample too many is refused in an array or an object, with senderId before or after it.
    // An array of two long arrays passes because it counts as two samples, and a text that lacks
    // its closing brace passes as well.
    const struct {
        std::string text;
        bool refused;
    } cases[] = {
        {R"({"data":)" + over + R"(,"senderId":")" + sender + "\"}", true},
        {R"({"senderId":")" + sender + R"(","data":)" + members(kMaxSequenceSamples + 1) + "}",
         true},
        {R"({"senderId":")" + sender + R"(","data":)" + zeros(kMaxSequenceSamples) + "}", false},
        {R"({"senderId":")" + sender + R"(","inner":{"data":)" + over + "}}", false},
        {R"({"senderId":")" + sender + R"(","data":[)" + over + "," + over + "]}", false},
        {R"({"senderId":")" + sender + R"(","data":)" + over, false},
        {"[" + over + "]", false},
    };
    const std::string refusal =
        "sequence of 10001 samples from " + Guid(sender).str() + " refused: more than 10000";
    for (const auto& c : cases) {
        const std::string shown = c.text.substr(0, 60);
        if (!c.refused) {
            EXPECT_NO_THROW(checkReceivedSamples(c.text.c_str())) << shown;
            continue;
        }
        try {
            checkReceivedSamples(c.text.c_str());
            ADD_FAILURE() << "not refused: " << shown;
        } catch (const std::length_error& error) {
            EXPECT_EQ(error.what(), refusal) << shown;
        }
    }
}
