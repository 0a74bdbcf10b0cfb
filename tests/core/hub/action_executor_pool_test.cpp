#include "core/hub/action_executor_pool.h"
#include "core/action/base_executor.h"
#include "core/action/drawing_action.h"
#include "core/action/eraser_action.h"
#include "core/action/page_action.h"
#include "core/action/selection_action.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/markable_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "render/scene/main_screen.h"
#include "support/action_json.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace VLCore;
using nlohmann::json;
using std::chrono::milliseconds;

namespace {

// Finishes after a given number of calls, applying one step per call unless told to wait.
class ScriptedExecutor : public BaseExecutor {
public:
    bool execute() override {
        ++calls;
        if (throws) throw std::runtime_error("broken content");
        if (waiting) return true;
        countApplied();
        if (calls >= finishAfter) finish();
        return true;
    }

    int calls = 0;
    int finishAfter = 1;
    bool waiting = false;
    bool throws = false;
};

class ScriptedAction : public BaseAction {
public:
    ScriptedAction(int sender, int id) {
        setSenderId(Guid(VLTest::idText(sender)));
        setId(Guid(id ? VLTest::idText(id) : ""));
        setExecutor(executor);
    }
    std::string description() override { return notice; }
    bool needsPage() override { return pageNeeded; }

    const std::shared_ptr<ScriptedExecutor> executor = std::make_shared<ScriptedExecutor>();
    std::string notice;
    bool pageNeeded = true;
};

// A whole stroke of sender 1 on page idText(1), as received.
std::shared_ptr<DrawingAction> strokeOnPageOne(int id) {
    json message = VLTest::drawingJson(VLTest::idText(id), VLTest::idText(1), false);
    message["targetId"] = message["pageId"] = VLTest::idText(1);
    message["data"] = {VLTest::sampleText(0, "10.000000,20.000000,0.500000", 1000),
                       VLTest::sampleText(2, "30.000000,40.000000,0.500000", 1000)};
    auto drawing = std::make_shared<DrawingAction>();
    drawing->fromJson(JsonData(message));
    return drawing;
}

}  // namespace

class ExecutorPools : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_pool.bind(m_hub);
        m_page->setId(Guid(VLTest::kPageIdText));
        getChannelBoard()->setCurrentPage(m_page);
        VLTest::clearAppNotifications();
    }
    void TearDown() override { DataHub::instance()->closeTopic(); }

    std::shared_ptr<ScriptedAction> queue(int sender, int id) {
        auto action = std::make_shared<ScriptedAction>(sender, id);
        EXPECT_TRUE(m_hub->route(action));
        return action;
    }
    size_t waiting(int sender) {
        const auto pipe = m_hub->findPipe(VLTest::idText(sender), false);
        return pipe ? pipe->size() : 0;
    }

    std::shared_ptr<ActionHub> m_hub = std::make_shared<ActionHub>();
    ActionExecutorPool m_pool;
    std::shared_ptr<DataModel::Page> m_page = std::make_shared<DataModel::Page>();
};

TEST_F(ExecutorPools, SendersRunSideBySideAndEachSendersActionsOneAfterTheOther) {
    const auto a1 = queue(1, 11);
    const auto a2 = queue(1, 12);
    const auto b1 = queue(2, 21);
    a1->executor->finishAfter = 2;

    EXPECT_EQ(m_pool.pass(), milliseconds(0));  // 1: both senders' first actions prepared
    EXPECT_EQ(m_pool.executing().size(), 2u);
    EXPECT_EQ(a1->executor->calls + b1->executor->calls, 0);
    m_pool.pass();  // 2: both execute; b1 finishes and leaves
    EXPECT_EQ(a1->executor->calls, 1);
    EXPECT_EQ(b1->executor->calls, 1);
    EXPECT_EQ(waiting(2), 0u);
    m_pool.pass();  // 3: a1 finishes and leaves in the same pass
    EXPECT_EQ(waiting(1), 1u);
    EXPECT_EQ(a2->executor->calls, 0);
    m_pool.pass();  // 4: a2 prepared
    EXPECT_EQ(m_pool.executing().at(VLTest::idText(1)), a2);
    EXPECT_EQ(a2->executor->calls, 0);
    m_pool.pass();  // 5: a2 executed
    EXPECT_EQ(a2->executor->calls, 1);
    EXPECT_EQ(m_pool.pass(), ActionExecutorPool::kIdleWait);
    EXPECT_TRUE(m_pool.executing().empty());
    EXPECT_EQ(waiting(1), 0u);
}

// The recorded pace is for an action that arrived alone: once others of its sender wait behind
// it, it and the ones after it run at once until only one is left; a drained pipe goes.
TEST_F(ExecutorPools, ABacklogRunsWithoutItsPaceUntilOneIsLeft) {
    const auto a1 = queue(1, 11);
    a1->executor->enablePacing();
    a1->executor->finishAfter = 3;
    m_pool.pass();
    m_pool.pass();
    EXPECT_TRUE(a1->executor->isPacing()) << "alone it keeps its pace";
    const auto a2 = queue(1, 12);
    const auto a3 = queue(1, 13);
    for (const auto& next : {a2, a3}) next->executor->enablePacing();
    m_pool.pass();
    EXPECT_FALSE(a1->executor->isPacing()) << "it catches up with the backlog behind it";
    EXPECT_TRUE(VLTest::eventually([&] {
        m_pool.pass();
        return m_pool.executing().count(VLTest::idText(1)) &&
               m_pool.executing().at(VLTest::idText(1)) == a3;
    }));
    EXPECT_FALSE(a2->executor->isPacing()) << "prepared while another waited";
    EXPECT_TRUE(a3->executor->isPacing()) << "the last one runs at its pace";
    EXPECT_TRUE(VLTest::eventually([&] {
        m_pool.pass();
        return a3->isExecuted() && m_pool.executing().empty();
    }));
    m_pool.pass();
    EXPECT_FALSE(m_hub->findPipe(VLTest::idText(1), false)) << "an empty pipe is removed";
    EXPECT_TRUE(m_hub->route(std::make_shared<ScriptedAction>(1, 14))) << "and made again";
    EXPECT_EQ(waiting(1), 1u);
}

TEST_F(ExecutorPools, WaitsOnlyAsLongAsThereIsNothingToApply) {
    EXPECT_EQ(m_pool.pass(), ActionExecutorPool::kIdleWait) << "idle: ten passes a second";
    EXPECT_EQ(ActionExecutorPool::kIdleWait, milliseconds(100));
    const auto action = queue(1, 11);
    action->executor->waiting = true;
    EXPECT_EQ(m_pool.pass(), milliseconds(0)) << "prepared";
    EXPECT_EQ(m_pool.pass(), ActionExecutorPool::kBusyWait) << "looked, applied nothing";
    EXPECT_EQ(ActionExecutorPool::kBusyWait, milliseconds(1));
    action->executor->waiting = false;
    action->executor->finishAfter = 10;
    EXPECT_EQ(m_pool.pass(), milliseconds(0)) << "applied a step";
}

TEST_F(ExecutorPools, APageActionRunsWithoutAPageWhileOtherActionsWait) {
    getChannelBoard()->setCurrentPage(nullptr);
    const auto drawing = queue(1, 11);
    auto pageAction = std::make_shared<PageAction>();
    json page = VLTest::pageJson(VLTest::kPageIdText);
    page["meetingId"] = "meeting";
    pageAction->fromJson(JsonData(page));
    ASSERT_TRUE(m_hub->route(pageAction));
    EXPECT_EQ(m_hub->findPipe(Guid().str(), false)->front(), pageAction)
        << "filed under the null sender";

    m_pool.pass();
    m_pool.pass();
    m_pool.pass();
    EXPECT_EQ(drawing->executor->calls, 0) << "no page shown";
    EXPECT_FALSE(pageAction->isExecuted()) << "retried while no topic is open";

    ASSERT_TRUE(DataHub::instance()->createTopic("meeting"));
    m_pool.pass();
    EXPECT_EQ(getChannelBoard()->getCurrentPage(), pageAction->getPage());
    EXPECT_EQ(drawing->executor->calls, 0) << "prepared once the page is shown";
    m_pool.pass();
    EXPECT_EQ(drawing->executor->calls, 1) << "and run in the next pass";
    EXPECT_EQ(waiting(0), 0u);
}

// A join brings the topic's page again under the same id: until the render thread shows it, an
// action would bind to the old page's view and be lost with it.
TEST_F(ExecutorPools, ActionsWaitUntilTheScreenShowsTheTopicsNewPage) {
    const auto board = getChannelBoard();
    board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting"));
    DataHub::instance()->getTopic()->setPage(VLTest::numberedPage(1, 1));
    const auto drawing = queue(1, 11);
    m_pool.pass();
    EXPECT_EQ(drawing->executor->calls, 0) << "the screen still shows the page that goes";
    board->executeUICommands();
    m_pool.pass();
    EXPECT_EQ(drawing->executor->calls, 1);
    board->releaseScreen("PRIMARY");
}

// A join brings the topic's page again under the same id; until it is shown, the screen still
// holds the old page's view, and an action bound to it would draw on the page that goes.
TEST_F(ExecutorPools, ActionsArePreparedOnlyOnceTheTopicsNewPageIsShown) {
    const auto board = getChannelBoard();
    board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting"));
    DataHub::instance()->getTopic()->setPage(VLTest::numberedPage(1, 1));
    board->executeUICommands();
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting")) << "joined again";

    const auto drawing = strokeOnPageOne(11);
    ASSERT_TRUE(m_hub->route(drawing));
    m_pool.pass();
    EXPECT_TRUE(m_pool.executing().empty()) << "no page shown yet";

    const auto page = VLTest::numberedPage(1, 1);
    DataHub::instance()->getTopic()->setPage(page);
    board->executeUICommands();
    for (int pass = 0; pass < 10 && !drawing->isExecuted(); ++pass) m_pool.pass();
    EXPECT_TRUE(drawing->isExecuted());
    EXPECT_EQ(page->getMarkableLayer()->getStrokes().count(Guid(VLTest::idText(11))), 1u);
    board->releaseScreen("PRIMARY");
}

// A page read again comes with what followed it on the same pass: an action tended after the page
// was taken up would bind to the view of the page that goes, and be lost with it.
TEST_F(ExecutorPools, AnActionThatFollowsAPageActsOnThePageItBrings) {
    const auto board = getChannelBoard();
    board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting"));
    const auto leaving = VLTest::numberedPage(1, 1);
    DataHub::instance()->getTopic()->setPage(leaving);
    board->executeUICommands();

    auto pageAction = std::make_shared<PageAction>();
    json page = VLTest::pageJson(VLTest::idText(1));
    page["meetingId"] = "meeting";
    pageAction->fromJson(JsonData(page));
    ASSERT_TRUE(m_hub->route(pageAction));
    const auto drawing = strokeOnPageOne(11);
    ASSERT_TRUE(m_hub->route(drawing));

    for (int pass = 0; pass < 10 && !drawing->isExecuted(); ++pass) {
        m_pool.pass();
        board->executeUICommands();
    }
    ASSERT_TRUE(drawing->isExecuted());
    const Guid stroke(VLTest::idText(11));
    EXPECT_EQ(pageAction->getPage()->getMarkableLayer()->getStrokes().count(stroke), 1u);
    EXPECT_EQ(leaving->getMarkableLayer()->getStrokes().count(stroke), 0u);
    board->releaseScreen("PRIMARY");
}

// Senders run side by side: a move or a stroke on a widget can reach the pool before the
// widget's placement, queued behind another sender's long stroke, although it was relayed later.
TEST_F(ExecutorPools, AnActionForATargetNotPlacedYetWaitsWhileAnotherSenderMayPlaceIt) {
    const auto screen = getChannelBoard()->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    ASSERT_NE(screen->findViewById(m_page->getId()), nullptr) << "the page view";
    const auto route = [this](int id, int sender, const std::string& target) {
        json message = VLTest::drawingJson(VLTest::idText(id), VLTest::idText(sender), false);
        message["targetId"] = target;
        message["data"] = {VLTest::sampleText(0, "10.000000,20.000000,0.500000", 1000),
                           VLTest::sampleText(2, "30.000000,40.000000,0.500000", 1010)};
        auto drawing = std::make_shared<DrawingAction>();
        drawing->fromJson(JsonData(message));
        EXPECT_TRUE(m_hub->route(drawing));
        return drawing;
    };
    const auto placing = queue(2, 21);
    placing->executor->finishAfter = 3;
    const auto onWidget = route(11, 1, VLTest::kTargetIdText);

    m_pool.pass();
    EXPECT_TRUE(logged("\nbase eccutor   bind action   fail target is null \n"));
    EXPECT_EQ(waiting(1), 1u) << "kept while sender 2 is busy";
    EXPECT_EQ(m_pool.executing().count(VLTest::idText(1)), 0u);
    m_pool.pass();
    m_pool.pass();

    const auto widget = std::make_shared<DataModel::MarkableWidget>();
    widget->fromJson(JsonData(VLTest::imageWidgetJson(VLTest::kTargetIdText, 3)));
    m_page->addWidget(widget);
    ASSERT_TRUE(getChannelBoard()->addWidgetView(m_page->getId(), widget));
    m_pool.pass();  // sender 2's action finishes: the target may be there now
    m_pool.pass();
    EXPECT_EQ(m_pool.executing().count(VLTest::idText(1)), 1u) << "bound to the widget's ink";
    EXPECT_EQ(m_pool.executing().at(VLTest::idText(1)), onWidget);

    // With nothing left that could place it, an action without a target goes.
    for (int pass = 0; pass < 20 && waiting(1) > 0; ++pass) m_pool.pass();
    route(12, 1, VLTest::idText(99));
    m_pool.pass();
    EXPECT_EQ(waiting(1), 0u) << "gone in the pass that tried to bind it";

    // A busy board does not hold the sender back for ever.
    for (int id = 300; id < 380; ++id) queue(3, id);
    route(13, 1, VLTest::idText(98));
    for (int pass = 0; pass < 400 && waiting(1) > 0; ++pass) m_pool.pass();
    EXPECT_EQ(waiting(1), 0u);
    EXPECT_GT(waiting(3), 0u) << "dropped after a bounded number of the others' actions";
    getChannelBoard()->releaseScreen("PRIMARY");
}

// Senders that each wait for a target no other could place would wait for one another for ever,
// and hold back every later action of theirs: the strokes of the page shown next among them.
TEST_F(ExecutorPools, SendersThatAllAwaitATargetDoNotWaitForOneAnother) {
    getChannelBoard()->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    std::vector<std::shared_ptr<DrawingAction>> onThePage;
    int id = 10;
    for (int sender : {1, 2}) {
        for (const auto& target : {VLTest::idText(90 + sender), m_page->getId().str()}) {
            json message = VLTest::drawingJson(VLTest::idText(id++), VLTest::idText(sender), false);
            message["targetId"] = target;
            message["data"] = {VLTest::sampleText(0, "10.000000,20.000000,0.500000", 1000),
                               VLTest::sampleText(2, "30.000000,40.000000,0.500000", 1010)};
            auto drawing = std::make_shared<DrawingAction>();
            drawing->fromJson(JsonData(message));
            ASSERT_TRUE(m_hub->route(drawing));
            if (target == m_page->getId().str()) onThePage.push_back(drawing);
        }
    }
    for (int pass = 0; pass < 20; ++pass) m_pool.pass();
    for (const auto& drawing : onThePage) EXPECT_TRUE(drawing->isExecuted());
    EXPECT_EQ(waiting(1) + waiting(2), 0u);
    getChannelBoard()->releaseScreen("PRIMARY");
}

TEST_F(ExecutorPools, NoticesOfOneShotActionsReachTheApplication) {
    queue(1, 11)->notice = "Wang 清除了页面";
    queue(2, 21);
    m_pool.pass();
    m_pool.pass();
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_toast(Wang 清除了页面)"});
}

TEST_F(ExecutorPools, AnActionWithoutExecutorCountsAsExecutedAndLeavesItsPipe) {
    json message = VLTest::actionJson(2, VLTest::idText(11), VLTest::idText(1));
    message["groupId"] = VLTest::idText(5);
    const auto selection = std::make_shared<SelectionAction>();
    selection->fromJson(JsonData(message));
    ASSERT_TRUE(m_hub->route(selection));
    const auto next = queue(1, 12);
    m_pool.pass();
    m_pool.pass();
    EXPECT_EQ(waiting(1), 1u);
    m_pool.pass();
    m_pool.pass();
    EXPECT_EQ(next->executor->calls, 1);
}

// However far ahead a sender dates its samples, its pipe is free again a second after the
// replay's half-second pauses.
TEST_F(ExecutorPools, AStalledReplayIsDroppedOnlyOnceItsSenderHasMoreWaiting) {
    const struct {
        long long lastSample;
        int64_t replay;
    } cases[] = {{1400, 400}, {1000 + 1000000000000LL, 500}};
    int id = 10;
    for (const auto& c : cases) {
        json message = VLTest::actionJson(15, VLTest::idText(++id), VLTest::idText(1), true);
        message["data"] = {VLTest::sampleText(0, "1.000000,1.000000", 1000),
                           VLTest::sampleText(1, "5.000000,5.000000", c.lastSample)};
        const auto eraser = std::make_shared<EraserAction>();
        eraser->fromJson(JsonData(message));
        int64_t now = 50000;
        eraser->getExecutor()->setClock([&now] { return now * kTicksPerMillisecond; });
        ASSERT_TRUE(m_hub->route(eraser));

        m_pool.pass();
        m_pool.pass();  // the eraser's clock starts at its first execute
        ASSERT_TRUE(eraser->getExecutor()->isClockStarted());
        now += c.replay + 1000;
        EXPECT_FALSE(eraser->isStalled()) << c.lastSample;
        now += 1;
        EXPECT_TRUE(eraser->isStalled()) << c.lastSample;
        m_pool.pass();
        EXPECT_EQ(m_pool.executing().at(VLTest::idText(1)), eraser) << "nothing waits behind it";

        const auto next = queue(1, ++id);
        m_pool.pass();
        EXPECT_EQ(waiting(1), 1u);
        EXPECT_TRUE(m_pool.executing().empty());
        m_pool.pass();
        m_pool.pass();
        EXPECT_EQ(next->executor->calls, 1) << c.lastSample;
        m_pool.pass();
        EXPECT_EQ(waiting(1), 0u);
    }
}

TEST_F(ExecutorPools, AnActionThatThrowsIsDroppedAndThePoolGoesOn) {
    queue(1, 11)->executor->throws = true;
    const auto next = queue(1, 12);
    m_pool.pass();
    m_pool.pass();
    EXPECT_TRUE(logged("remote action dropped at execute: broken content"));
    EXPECT_EQ(waiting(1), 1u);
    m_pool.pass();
    m_pool.pass();
    EXPECT_EQ(next->executor->calls, 1);
}

// Before, the worker slept out its idle wait after each action it finished and before each one
// that arrived while it was idle: every arrival took the idle wait, a backlog the idle wait per
// action. A loaded machine may delay some arrivals, never all of them by that much.
TEST_F(ExecutorPools, ConcurrencyArrivalsAndBacklogsRunWithoutIdleWaits) {
    constexpr auto kIdleWait = VLCore::ActionExecutorPool::kIdleWait;
    m_pool.start();
    int prompt = 0;
    for (int i = 1; i <= 20; ++i) {
        const auto queued = std::chrono::steady_clock::now();
        const auto action = queue(1, i);
        ASSERT_TRUE(VLTest::eventually([&] { return waiting(1) == 0; }));
        if (std::chrono::steady_clock::now() - queued < kIdleWait / 2) ++prompt;
    }
    m_pool.stop();
    constexpr int kBacklog = 100;
    for (int i = 21; i < 21 + kBacklog; ++i) queue(1, i);
    const auto start = std::chrono::steady_clock::now();
    m_pool.start();
    ASSERT_TRUE(VLTest::eventually([&] { return waiting(1) == 0; }));
    const auto backlog = std::chrono::steady_clock::now() - start;
    m_pool.stop();
    EXPECT_GT(prompt, 0) << "every arrival waited out the idle wait";
    EXPECT_LT(backlog, kBacklog * kIdleWait / 2);
}

TEST_F(ExecutorPools, ConcurrencyWorkerExecutesWhatTheChainFiles) {
    m_pool.start();
    std::vector<std::shared_ptr<ScriptedAction>> actions;
    for (int i = 1; i <= 20; ++i) actions.push_back(queue(i % 3, i));
    for (int attempt = 0; attempt < 2000 && waiting(0) + waiting(1) + waiting(2) > 0; ++attempt)
        std::this_thread::sleep_for(milliseconds(5));
    m_pool.stop();
    for (const auto& action : actions) EXPECT_EQ(action->executor->calls, 1);
}
