#include "core/hub/action_hub.h"
#include "core/action/action_fragment.h"
#include "core/action/drawing_action.h"
#include "core/datamodel/stylus_point.h"
#include "core/hub/action_pipe.h"
#include "core/pipeline/action_data.h"
#include "core/pipeline/string_data.h"
#include "support/board_json.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace VLCore;
using DataModel::StylusPoint;
using nlohmann::json;

namespace {

std::shared_ptr<DrawingAction> stroke(int sender, int id, bool hasMoreData = true) {
    auto action = std::make_shared<DrawingAction>();
    action->setSenderId(Guid(VLTest::idText(sender)));
    action->setId(Guid(VLTest::idText(id)));
    action->setHasMoreData(hasMoreData);
    action->appendSample(SequenceData<StylusPoint>(0, StylusPoint(1, 1, 0.5f), 1000));
    return action;
}

std::shared_ptr<ActionFragment<StylusPoint>> fragment(int sender, int id, int samples) {
    json message{{"packetType", 1},        {"_id", VLTest::idText(id)},
                 {"senderId", VLTest::idText(sender)}, {"sessionId", ""},
                 {"pageId", ""},           {"targetId", ""},
                 {"isFragment", true},     {"hasMoreData", true},
                 {"data", json::array()}};
    for (int i = 0; i < samples; ++i)
        message["data"].push_back(
            json{{"type", 1}, {"data", "5.000000,5.000000,0.5"}, {"occurTime", 1100 + i}}.dump());
    auto piece = std::make_shared<ActionFragment<StylusPoint>>();
    piece->fromJson(JsonData(message));
    return piece;
}

}  // namespace

TEST(ActionHubs, FilesEachSendersActionsInOrderInAPipeOfItsOwn) {
    ActionHub hub;
    EXPECT_FALSE(hub.findPipe(VLTest::idText(1), false));
    const auto first = stroke(1, 10);
    EXPECT_TRUE(hub.route(first));
    const auto pipe = hub.findPipe(VLTest::idText(1), false);
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->getKey(), VLTest::idText(1));

    EXPECT_TRUE(hub.route(stroke(1, 11)));
    EXPECT_TRUE(hub.route(stroke(2, 10))) << "the same id from another sender";
    EXPECT_EQ(pipe->size(), 2u);
    EXPECT_EQ(pipe->front(), first);
    EXPECT_EQ(hub.findPipe(VLTest::idText(2), false)->size(), 1u);
    hub.lock();
    EXPECT_EQ(hub.pipes().size(), 2u);
    hub.unlock();

    pipe->pop();
    EXPECT_EQ(pipe->front()->getId(), Guid(VLTest::idText(11)));
    pipe->pop();
    pipe->pop();
    EXPECT_FALSE(pipe->front());
}

TEST(ActionHubs, RefusesARepeatOfTheNewestWaitingActionOnly) {
    ActionHub hub;
    ASSERT_TRUE(hub.route(stroke(1, 10)));
    EXPECT_FALSE(hub.route(stroke(1, 10)));
    ASSERT_TRUE(hub.route(stroke(1, 11)));
    EXPECT_TRUE(hub.route(stroke(1, 10))) << "an equal id deeper in the queue does not count";
    EXPECT_EQ(hub.findPipe(VLTest::idText(1), false)->size(), 3u);
    EXPECT_EQ(hub.findPipe(VLTest::idText(1), false)->findLast(VLTest::idText(10))->getId(),
              Guid(VLTest::idText(10)));
}

TEST(ActionHubs, FragmentsMergeIntoTheNewestActionOfTheirSenderOrAreDropped) {
    ActionHub hub;
    EXPECT_TRUE(hub.route(fragment(1, 10, 2))) << "no pipe yet: dropped, still true";
    EXPECT_FALSE(hub.findPipe(VLTest::idText(1), false));

    const auto action = stroke(1, 10);
    ASSERT_TRUE(hub.route(action));
    EXPECT_TRUE(hub.route(fragment(1, 10, 2)));
    EXPECT_EQ(action->sampleCount(), 3u);
    EXPECT_TRUE(hub.route(fragment(1, 99, 4)));
    EXPECT_EQ(action->sampleCount(), 3u) << "another id leaves the action alone";
    EXPECT_TRUE(hub.route(fragment(2, 10, 4)));
    EXPECT_EQ(action->sampleCount(), 3u) << "another sender's fragment never reaches it";
    EXPECT_EQ(hub.findPipe(VLTest::idText(1), false)->size(), 1u) << "fragments are never queued";
}

// The executor pool's wake-up: whatever it may execute is announced, nothing else.
TEST(ActionHubs, AnnouncesEveryFiledActionAndFragment) {
    ActionHub hub;
    int arrivals = 0;
    hub.setArrivalListener([&] { ++arrivals; });
    EXPECT_TRUE(hub.route(fragment(1, 10, 2))) << "no pipe yet: dropped";
    EXPECT_EQ(arrivals, 0);
    const auto action = stroke(1, 10);
    EXPECT_TRUE(hub.route(action));
    EXPECT_FALSE(hub.route(action)) << "a repeat is not filed";
    EXPECT_EQ(arrivals, 1);
    EXPECT_TRUE(hub.route(fragment(1, 10, 2)));
    EXPECT_EQ(arrivals, 2);
    hub.setArrivalListener(nullptr);
    EXPECT_TRUE(hub.route(stroke(1, 11)));
    EXPECT_EQ(arrivals, 2);
}

TEST(ActionHubs, TakesOnlyActionData) {
    ActionHub hub;
    StringData text("{}");
    EXPECT_THROW(hub.process(&text), std::bad_cast);
    EXPECT_THROW(hub.process(nullptr), std::bad_cast);
    ActionData data(stroke(3, 1));
    EXPECT_TRUE(hub.process(&data));
    EXPECT_EQ(hub.findPipe(VLTest::idText(3), false)->size(), 1u);
    EXPECT_EQ(hub.inputType(), kDataAction);
    EXPECT_TRUE(hub.accepts(std::make_shared<ActionHub>()));
}
