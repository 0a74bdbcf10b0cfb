#include "core/action/action_fragment.h"
#include "core/action/eraser_action.h"
#include "core/action/eraser_executor.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

class EraserReplays : public VLTest::EngineFixture {
protected:
    std::shared_ptr<EraserAction> received(const json& erased, bool hasMoreData) {
        json message = VLTest::actionJson(15, VLTest::idText(5), VLTest::idText(6), hasMoreData);
        message["erasingResult"] = erased;
        message["data"] = {VLTest::sampleText(0, "1.000000,1.000000", 1000)};
        auto action = std::make_shared<EraserAction>();
        action->fromJson(JsonData(message));
        action->getExecutor()->setClock([this] { return m_now * kTicksPerMillisecond; });
        EXPECT_TRUE(action->prepareExecutor()) << "a pass whose view is gone still runs";
        return action;
    }

    std::shared_ptr<ActionFragment<Point>> fragment(const json& erased, bool hasMoreData) {
        json message = VLTest::fragmentJson(15, VLTest::idText(5), VLTest::idText(6), hasMoreData);
        message["erasingResult"] = erased;
        message["data"] = json::array();
        auto piece = std::make_shared<ActionFragment<Point>>();
        piece->fromJson(JsonData(message));
        return piece;
    }

    int64_t m_now = 2000000;
};

TEST_F(EraserReplays, PendingWhileMoreMessagesComeDoneAfterTheLast) {
    const auto action = received(json::array(), true);
    const auto& executor = action->getExecutor();
    EXPECT_FALSE(executor->isClockStarted());
    action->execute();
    EXPECT_TRUE(executor->isClockStarted()) << "the stall test measures from the first execute";
    EXPECT_EQ(executor->elapsed(), 0);
    EXPECT_EQ(executor->getState(), kExecutorPending);
    EXPECT_FALSE(action->isStalled());

    EXPECT_TRUE(action->merge(fragment({VLTest::idText(9)}, false)));
    EXPECT_FALSE(action->hasMoreData());
    action->execute();
    EXPECT_TRUE(action->isExecuted());
}

TEST_F(EraserReplays, AFirstMessageWithoutMoreDataIsDoneAtOnce) {
    const auto action = received({VLTest::idText(1), VLTest::idText(2)}, false);
    action->execute();
    EXPECT_EQ(action->getExecutor()->getState(), kExecutorFinished);
}
