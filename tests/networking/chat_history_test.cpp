/*
 * Checks the per-room message store: which messages it keeps, in what order, and how a page of
 * older ones is picked. The tests add messages as JSON texts from message(), read a room back as a
 * reply text, and reduce it through ids() to a plain list to compare. Each test builds its own
 * store, so nothing carries over between them.
 */
#include "chat_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using velorin_tools::chat_history;

std::string message(int number) {
    return json{{"messageId", "m" + std::to_string(number)}, {"message", "text"}}.dump();
}

// The message ids of a history reply, in its order; "no state" when the reply says none.
std::vector<std::string> ids(const std::string& reply) {
    const json parsed = json::parse(reply);
    if (!parsed.value("state", false)) return {"no state"};
    std::vector<std::string> found;
    for (const auto& entry : parsed.at("result")) found.push_back(entry.value("messageId", ""));
    return found;
}

TEST(ChatHistory, KeepsEachRoomsNewestThousandNewestFirst) {
    chat_history history;
    // Five past the cap, so m0 to m4 must be dropped and m5 is the oldest one left.
    const int sent = static_cast<int>(chat_history::kKeptPerRoom) + 5;
    for (int number = 0; number < sent; ++number) history.add("room", message(number));
    history.add("other", message(7));

    const auto kept = ids(history.list("room", ""));
    ASSERT_EQ(kept.size(), chat_history::kKeptPerRoom);
    EXPECT_EQ(kept.front(), "m" + std::to_string(sent - 1));
    EXPECT_EQ(kept.back(), "m5");
    EXPECT_EQ(ids(history.list("other", "")), std::vector<std::string>{"m7"});
    // A reply without a true state would give one entry, "no state", so an empty list also proves
    // that an unknown room answers with state true.
    EXPECT_TRUE(ids(history.list("empty", "")).empty());

    history.clear();
    EXPECT_TRUE(ids(history.list("room", "")).empty());
}

// The history request may name the oldest message its caller has: the page before it follows.
TEST(ChatHistory, AMessageIdAsksForTheOlderOnes) {
    chat_history history;
    for (int number = 0; number < 4; ++number) history.add("room", message(number));
    // The named message itself is left out, and an unknown id gives an empty page, not the newest
    // messages.
    const struct {
        const char* before;
        std::vector<std::string> expected;
    } cases[] = {
        {"m2", {"m1", "m0"}},
        {"m0", {}},
        {"m3", {"m2", "m1", "m0"}},
        {"unknown", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(history.list("room", c.before)), c.expected) << c.before;
}

TEST(ChatHistory, TextsThatAreNoJsonObjectAreNotKept) {
    chat_history history;
    // The third and fourth texts are valid JSON but no objects; the last is cut off.
    for (const char* text : {"", "not json", "[1]", "\"text\"", "{\"messageId\":"})
        history.add("room", text);
    history.add("room", message(1));
    EXPECT_EQ(ids(history.list("room", "")), std::vector<std::string>{"m1"});
}

}  // namespace
