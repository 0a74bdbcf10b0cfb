/*
 * Follows page actions from their JSON to the page shown on the channel board. They are read and
 * checked on their own, then executed by hand, and finally routed through an action hub whose
 * pipes a pool empties pass by pass. Showing a page needs an open topic, so an action executed too
 * early stays pending and is tried again.
 */
#include "core/action/page_action.h"
#include "core/action/page_executor.h"
#include "core/datamodel/page.h"
#include "core/hub/action_executor_pool.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

class PageActions : public VLTest::EngineFixture {
protected:
    // Runs after the test that opens no topic as well, so closeTopic is also called with nothing
    // open.
    void TearDown() override { DataHub::instance()->closeTopic(); }
};

TEST_F(PageActions, ReadTheirHeaderAndPageWithAFreshIdEachTime) {
    const auto first = VLTest::pageAction(3);
    const auto second = VLTest::pageAction(3);
    EXPECT_EQ(first->getPacketType(), 4);
    EXPECT_EQ(first->getMeetingId(), "meeting");
    EXPECT_EQ(first->getPageId(), Guid(VLTest::idText(3)));
    ASSERT_TRUE(first->getPage());
    EXPECT_EQ(first->getPage()->getId(), Guid(VLTest::idText(3)));
    // Both actions come from the same page number, so their ids must not be taken from the page.
    EXPECT_NE(first->getId(), second->getId());
    EXPECT_TRUE(first->getId().isValid());
    EXPECT_FALSE(first->getSenderId().isValid()) << "filed under the null sender";
    EXPECT_FALSE(first->needsPage());
    EXPECT_EQ(first->toString(), "");

    json message = VLTest::pageJson(VLTest::idText(3));
    message["meetingId"] = "meeting";
    // The number 0 is not accepted as false, because the JSON library does not turn numbers into
    // booleans.
    message["isFragment"] = 0;
    PageAction mistyped;
    try {
        mistyped.fromJson(JsonData(message));
        FAIL() << "no exception";
    } catch (const json::type_error& error) {
        // Compares the library's full text, so a change of its wording fails here even if the type
        // check still works.
        EXPECT_STREQ(error.what(),
                     "[json.exception.type_error.302] type must be boolean, but is number");
    }
}

TEST_F(PageActions, WaitForATopicThenShowTheirPage) {
    const auto action = VLTest::pageAction(3);
    ASSERT_TRUE(action->prepareExecutor());
    // Holds if either call gives false; isExecuted is asked only after execute has returned true.
    EXPECT_FALSE(action->execute() && action->isExecuted()) << "no topic: pending";
    EXPECT_EQ(action->getExecutor()->getState(), kExecutorPending);
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting"));
    // The same action is executed again without being prepared anew, and now finds the topic.
    action->execute();
    EXPECT_TRUE(action->isExecuted());
    EXPECT_EQ(getChannelBoard()->getCurrentPage(), action->getPage());
}

TEST_F(PageActions, TwoInARowLeaveTheSecondShown) {
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting"));
    const auto hub = std::make_shared<ActionHub>();
    ActionExecutorPool pool;
    pool.bind(hub);
    const auto first = VLTest::pageAction(3);
    const auto second = VLTest::pageAction(4);
    ASSERT_TRUE(hub->route(first));
    ASSERT_TRUE(hub->route(second));
    // Neither action has a valid sender, so both wait in the one pipe filed under the text of a
    // null id, which keeps them in order.
    EXPECT_EQ(hub->findPipe(Guid().str(), false)->size(), 2u);
    // The passes are run by hand, and there are several because one pass need not empty the pipe.
    for (int pass = 0; pass < 4; ++pass) pool.pass();
    EXPECT_TRUE(first->isExecuted());
    EXPECT_TRUE(second->isExecuted());
    EXPECT_EQ(getChannelBoard()->getCurrentPage(), second->getPage());
    EXPECT_FALSE(hub->findPipe(Guid().str(), false)) << "drained, the pipe is gone";
}
