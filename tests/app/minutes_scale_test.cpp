// The minutes under an outline of hostile size: a chain of topics each under the one before.
#include "app/minutes_meeting.h"

#include "model/treemodel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using mardusk::velorin::model::treemodel;
using VLTest::MinutesMeeting;

namespace {

// The work is all this thread's: its processor time does not count the others' on a busy machine.
double thread_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The chain arrives as notices, each topic created under the one before, and the outline is
// expanded whole; milliseconds of processor time.
double chain_of(int length) {
    MinutesMeeting meeting(
        1, {{"nodeId", "r"}, {"name", "Weekly"}, {"subs", nlohmann::json::array()}});
    meeting.settle();
    QString parent = "r";
    for (int i = 0; i < length; ++i) {
        const QString id = QString("c%1").arg(i);
        meeting.hear(
            0, {{"fromSessionId", "other"},
                {"topicType", 6},
                {"action", 3},
                {"topicId", id},
                {"actionValue",
                 QJsonObject{
                     {"nodeId", id}, {"name", "c"}, {"higherId", parent}, {"equalOrder", 0}}}});
        parent = id;
    }
    const double start = thread_ms();
    meeting.deliver_burst(0);
    meeting.of(0).outline()->expand_branches();
    const double elapsed = thread_ms() - start;
    auto& view = meeting.of(0);
    // The levels kept show, the ones below are left out, and the user is told how many.
    int levels = 0;
    for (QModelIndex at = view.tree_model()->index(0, 0); at.isValid();
         at = view.tree_model()->index(0, 0, at))
        ++levels;
    EXPECT_EQ(levels, std::min(length, treemodel::kMaxDepth));
    EXPECT_EQ(view.tree_model()->clipped_topics(), std::max(0, length - treemodel::kMaxDepth));
    EXPECT_EQ(view.clipped_note()->isVisibleTo(&view), length > treemodel::kMaxDepth);
    EXPECT_TRUE(
        view.clipped_note()->text().startsWith(QString::number(length - treemodel::kMaxDepth)));
    return elapsed;
}

// The lengths in VELORIN_MINUTES_CHAINS ("10000,20000,40000,80000"), else a quick three.
std::vector<int> lengths() {
    std::vector<int> chosen;
    for (const QString& length : qEnvironmentVariable("VELORIN_MINUTES_CHAINS").split(',')) {
        if (length.toInt() > 0) chosen.push_back(length.toInt());
    }
    return !chosen.empty() ? chosen : std::vector<int>{2000, 4000, 16000};
}

// How the time grows with the chain's length is `minutes_bench MinutesChainOfNotices`; the test
// keeps a deadline far above the normal time, which a stall still fails.
TEST(MinutesScale, AChainOfTopicsLoadsAndExpandsWithItsLevelsPastTheKeptDepthCounted) {
    constexpr double kDeadlineMs = 120000;
    for (const int length : lengths()) {
        const double elapsed = chain_of(length);
        std::printf("minutes chain of %d topics: %.0f ms\n", length, elapsed);
        EXPECT_LT(elapsed, kDeadlineMs) << length;
    }
}

}  // namespace
