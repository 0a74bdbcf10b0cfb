/*
 * Checks a store that files callbacks by uid and kind, and hands a uid's callbacks back once, to
 * be run with an account name.
 */
#include "conference/held_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Held reports are bounded by the uids held, the one held longest dropped first.
TEST(HeldReports, KeepTheNewestOfEachKindForABoundedNumberOfUids) {
    using velorin::conference::held_reports;
    held_reports held;
    std::vector<std::string> made;
    // The text is captured by value because the callback runs after this call's parameter is gone.
    const auto report = [&](std::string text) {
        return [&made, text](const std::string& account) { made.push_back(account + " " + text); };
    };
    held.hold(1, held_reports::kind::microphone, report("mic off"));
    held.hold(1, held_reports::kind::video, report("video on"));
    held.hold(1, held_reports::kind::microphone, report("mic on"));
    held.hold(1, held_reports::kind::joined, report("joined"));
    // "mic on" has replaced "mic off", and "joined" runs first though it was held last.
    for (const auto& one : held.take(1)) one("a");
    EXPECT_EQ(made, (std::vector<std::string>{"a joined", "a video on", "a mic on"}));
    EXPECT_TRUE(held.take(1).empty());

    // One uid over the bound, so 100 must go; 101 stays only if the emptied uid 1 no longer
    // counts.
    for (unsigned uid = 100; uid < 100 + held_reports::kMaxUids + 1; ++uid)
        held.hold(uid, held_reports::kind::joined, report("joined"));
    EXPECT_EQ(held.uids(), held_reports::kMaxUids);
    EXPECT_TRUE(held.take(100).empty()) << "the uid held longest is dropped";
    EXPECT_EQ(held.take(101).size(), 1u);
    held.forget(102);
    EXPECT_TRUE(held.take(102).empty());
    held.clear();
    EXPECT_EQ(held.uids(), 0u);
}

}  // namespace
