// The minutes under an outline of hostile size: a chain of topics each under the one before.
#include "app/minutes_meeting.h"

#include "model/treemodel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdio>

using mardusk::velorin::model::treemodel;
using VLTest::MinutesMeeting;

namespace {

// The chain arrives as notices, each topic created under the one before, and the outline is
// expanded whole; milliseconds.
qint64 chain_of(int length) {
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
    QElapsedTimer timer;
    timer.start();
    meeting.deliver_burst(0);
    meeting.of(0).outline()->expandAll();
    const qint64 elapsed = timer.elapsed();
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

TEST(MinutesScale, AChainOfTopicsLoadsAndExpandsInTimeLinearInItsLength) {
    const int lengths[] = {4000, 8000, 16000};
    qint64 times[3];
    for (int i = 0; i < 3; ++i) {
        times[i] = std::max<qint64>(1, chain_of(lengths[i]));
        std::printf("minutes chain of %d topics: %lld ms\n", lengths[i],
                    static_cast<long long>(times[i]));
    }
    // Four times the length takes about four times as long; a cost per topic that grows with
    // the chain, as a search of the whole tree per notice had, takes sixteen.
    EXPECT_LT(times[2], 8 * times[0]);
}

}  // namespace
