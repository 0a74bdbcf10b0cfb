// A topic's row among its siblings, kept as topics arrive and leave at either end or between.
#include "model/treeitem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using mardusk::velorin::model::treeitem;

namespace {

// One change of the children: `count` > 0 inserts that many topics at `position`, < 0 removes
// -count of them from there, one by one when `taken`, else at once.
struct change {
    int position;
    int count;
    bool taken = false;
};

struct rows_case {
    const char* name;
    std::vector<change> changes;
};

class MinutesTopicRows : public ::testing::TestWithParam<rows_case> {};

TEST_P(MinutesTopicRows, EveryChildKnowsItsRowAfterEachChange) {
    treeitem parent;
    // What the children should be, in order.
    std::vector<const treeitem*> expected;
    int made = 0;
    for (const change& step : GetParam().changes) {
        SCOPED_TRACE(testing::Message() << "at " << step.position << " count " << step.count);
        for (int i = 0; i < step.count; ++i) {
            auto node = std::make_unique<treeitem>(QString::number(made++), "t", nullptr);
            expected.insert(expected.begin() + step.position + i, node.get());
            ASSERT_TRUE(parent.attach_child(step.position + i, std::move(node)));
        }
        if (step.count < 0 && step.taken) {
            for (int i = 0; i < -step.count; ++i) {
                const auto taken = parent.take_child(step.position);
                ASSERT_EQ(taken.get(), expected[static_cast<size_t>(step.position)]);
                EXPECT_EQ(taken->parent(), nullptr);
                expected.erase(expected.begin() + step.position);
            }
        } else if (step.count < 0) {
            ASSERT_TRUE(parent.remove_children(step.position, -step.count));
            expected.erase(expected.begin() + step.position,
                           expected.begin() + step.position - step.count);
        }
        ASSERT_EQ(parent.child_count(), static_cast<int>(expected.size()));
        for (int row = 0; row < parent.child_count(); ++row) {
            ASSERT_EQ(parent.child(row), expected[static_cast<size_t>(row)]);
            ASSERT_EQ(parent.child(row)->row(), row);
        }
    }
    // A node that names the parent without being listed by it has no row there.
    const treeitem stray("stray", "s", &parent);
    EXPECT_EQ(stray.row(), -1);
    // Positions outside the children change nothing.
    EXPECT_FALSE(parent.attach_child(parent.child_count() + 1, std::make_unique<treeitem>()));
    EXPECT_FALSE(parent.attach_child(-1, std::make_unique<treeitem>()));
    EXPECT_EQ(parent.take_child(parent.child_count()), nullptr);
    EXPECT_FALSE(parent.remove_children(0, parent.child_count() + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MinutesTopicRows,
    ::testing::Values(
        rows_case{"Appended", {{0, 1}, {1, 1}, {2, 1}, {3, 5}}},
        rows_case{"PutFirst", {{0, 1}, {0, 1}, {0, 1}, {0, 5}}},
        rows_case{"BetweenNearEitherEnd", {{0, 10}, {2, 1}, {8, 1}, {6, 3}, {1, 1}}},
        rows_case{"RemovedFromEitherEndAndBetween",
                  {{0, 12}, {0, -1, true}, {9, -1, true}, {3, -2, true}, {0, -2}, {4, -2}}},
        rows_case{"RemovedInRangesNearEitherEnd", {{0, 20}, {1, -3}, {12, -4}, {5, -6}}},
        rows_case{"PutFirstAfterRemovalsThenAppended",
                  {{0, 6}, {0, -4}, {0, 3}, {1, -1, true}, {4, 2}, {0, -6}, {0, 2}}},
        // Enough children to be kept in several blocks that split, merge and empty.
        rows_case{"ManyInsertedAndRemovedInRuns",
                  {{0, 600}, {300, 700}, {5, -900}, {2, 300}, {0, -350, true}, {1, -349}}}),
    [](const testing::TestParamInfo<rows_case>& info) { return std::string(info.param.name); });

}  // namespace
