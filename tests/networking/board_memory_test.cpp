#include "board_memory.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// The stand-in's board memory: one order for everyone, a fresh board's replay, nothing twice.
TEST(StandInBoardMemory, EverySessionGetsTheTopicsActionsOnceInRelayOrder) {
    velorin_tools::board_memory memory;
    memory.set_page({{"pageId", "p"}});
    memory.joined("a", "t");
    memory.append("t", "a", "a1");
    EXPECT_EQ(memory.due("a"), Texts{}) << "before its replay a session gets nothing";
    EXPECT_EQ(memory.replay("a"), Texts{"a1"}) << "its own action too: its board is new";
    EXPECT_EQ(memory.replay("a"), std::nullopt) << "one replay per join";

    memory.joined("b", "t");
    memory.append("t", "a", "a2");
    memory.append("u", "c", "elsewhere");
    EXPECT_EQ(memory.due("a"), Texts{}) << "its own later actions are on its board";
    EXPECT_EQ(memory.replay("b"), (Texts{"a1", "a2"}));

    memory.hold("b", true);
    memory.append("t", "a", "a3");
    memory.append("t", "b", "b1");
    EXPECT_EQ(memory.due("b"), Texts{});
    EXPECT_EQ(memory.due("a"), Texts{"b1"});
    EXPECT_EQ(memory.status()["behind"], nlohmann::json({"b"}));
    memory.hold("b", false);
    EXPECT_EQ(memory.due("b"), Texts{"a3"});

    // Joining again means a new board: everything once more, in the same order.
    memory.joined("a", "t");
    EXPECT_EQ(memory.replay("a"), (Texts{"a1", "a2", "a3", "b1"}));
    EXPECT_TRUE(memory.status()["behind"].empty());
}

}  // namespace
