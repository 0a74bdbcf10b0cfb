/*
 * Follows received widget and text messages into the page model and its views. received reads a
 * message into an action and marks it as not local; prepareExecutor then comes before execute, and
 * the outcome shows in the executor's state, the page's widgets and the views on the main screen.
 * One test leaves these steps to ActionHub and ActionExecutorPool to check the waiting order. The
 * fixture opens a topic that shows m_pageA, and tests switch the page or close the topic to make
 * actions fail.
 */
#include "core/action/widget_action.h"
#include "core/action/base_executor.h"
#include "core/action/drawing_action.h"
#include "core/action/page_action.h"
#include "core/action/text_action.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/action_executor_pool.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/matrix4.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/text_content_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_view.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

namespace {

const std::string kSender = VLTest::idText(8);

json widgetMessage(const std::string& type, int widget, int page) {
    // The action and its widget share one id, and targetId equals pageId, so the widget sits
    // directly on the page.
    json message = VLTest::actionJson(5, VLTest::idText(widget), kSender);
    message["pageId"] = VLTest::idText(page);
    message["targetId"] = VLTest::idText(page);
    message.update(VLTest::widgetJson(type, VLTest::idText(widget), 7));
    return message;
}

json textMessage(int widget, int page, int parent) {
    json message = VLTest::actionJson(17, VLTest::idText(widget), kSender);
    message["pageId"] = VLTest::idText(page);
    // The parent may be a widget instead of the page: 50 for the text inside an image, 1 for a
    // block directly on page 1.
    message["targetId"] = VLTest::idText(parent);
    message.update(VLTest::widgetJson("TextWidget", VLTest::idText(widget), 9));
    message["widgetId"] = VLTest::idText(widget);
    message["text"] = "new text";
    return message;
}

template <typename Action>
std::shared_ptr<Action> received(const json& message) {
    auto action = std::make_shared<Action>();
    // The result is not checked here, so a test whose message might not be readable has to look at
    // what the action holds.
    action->fromJson(JsonData(message));
    action->setLocal(false);
    return action;
}

std::shared_ptr<DataModel::Page> page(int id) {
    auto model = std::make_shared<DataModel::Page>();
    model->setId(Guid(VLTest::idText(id)));
    return model;
}

}  // namespace

class WidgetActions : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // If this fails, SetUp returns before a page is set, and GoogleTest skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(DataHub::instance()->createTopic("meeting"));
        DataHub::instance()->getTopic()->setPage(m_pageA);
    }
    // This also runs after the test that closes the topic itself, so closeTopic has to cope with
    // being called when none is open.
    void TearDown() override { DataHub::instance()->closeTopic(); }

    std::shared_ptr<DataModel::Page> m_pageA = page(1);
    std::shared_ptr<DataModel::Page> m_pageB = page(2);
};

TEST_F(WidgetActions, ReadTheWidgetOfTheirTypeAndWriteItBack) {
    const auto image = received<WidgetAction>(widgetMessage("ImageWidget", 30, 1));
    ASSERT_TRUE(std::dynamic_pointer_cast<DataModel::ImageWidget>(image->getWidget()));
    EXPECT_EQ(image->getWidget()->getModelType(), DataModel::kModelImageWidget);
    const json written = image->toJson().value();
    EXPECT_EQ(written["widgetType"], "ImageWidget");
    EXPECT_EQ(written["order"], 7);
    EXPECT_EQ(written["_id"], VLTest::idText(30));
    EXPECT_EQ(written["packetType"], 5);

    // A widget type that is not known gives false and no widget, whereas a widgetType that is no
    // string at all throws.
    WidgetAction unknown;
    EXPECT_FALSE(unknown.fromJson(JsonData(widgetMessage("ChartWidget", 31, 1))));
    EXPECT_FALSE(unknown.getWidget());

    json mistyped = widgetMessage("ImageWidget", 32, 1);
    mistyped["widgetType"] = 4;
    WidgetAction failing;
    EXPECT_THROW(failing.fromJson(JsonData(mistyped)), json::type_error);
}

// A widget for another page waits while the page's document is still queued; with nothing left
// that could show its page it is dropped, and its sender's next action runs on the page shown.
TEST_F(WidgetActions, WaitForTheirPageOnlyWhileAnotherSenderMayBringIt) {
    for (const bool pageQueued : {true, false}) {
        SCOPED_TRACE(pageQueued ? "page document queued" : "nothing brings the page");
        // The first round ends with the new page shown, so the second has to start from m_pageA
        // again.
        DataHub::instance()->getTopic()->setPage(m_pageA);
        const auto hub = std::make_shared<ActionHub>();
        ActionExecutorPool pool;
        pool.bind(hub);
        // The widget is meant for page 2 while page 1 is shown. The stroke routed next has the
        // same sender, so it queues behind the widget and shows whether that still blocks it.
        const auto widget = received<WidgetAction>(widgetMessage("ImageWidget", 30, 2));
        ASSERT_TRUE(hub->route(widget));
        const json stroke = VLTest::drawingJson(VLTest::idText(31), kSender, false);
        ASSERT_TRUE(hub->route(received<DrawingAction>(stroke)));
        std::shared_ptr<PageAction> pageAction;
        if (pageQueued) {
            json page = VLTest::pageJson(VLTest::idText(2));
            page["meetingId"] = "meeting";
            pageAction = std::make_shared<PageAction>();
            ASSERT_TRUE(pageAction->fromJson(JsonData(page)));
            ASSERT_TRUE(hub->route(pageAction));
        }

        // The passes are driven by hand. Four must be enough for the page to be shown and the
        // waiting widget to run on it, or, in the second round, for the widget to be dropped.
        for (int pass = 0; pass < 4; ++pass) pool.pass();
        const auto shown = DataHub::instance()->getTopic()->getPage();
        if (pageQueued) {
            EXPECT_EQ(shown, pageAction->getPage());
            EXPECT_TRUE(widget->isExecuted());
            ASSERT_EQ(shown->getWidgets().size(), 1u);
            EXPECT_EQ(shown->getWidgets().front(), widget->getWidget());
            EXPECT_EQ(widget->getWidget()->getParentId(), shown->getId());
        } else {
            EXPECT_EQ(shown, m_pageA);
            EXPECT_FALSE(widget->isExecuted());
            EXPECT_TRUE(m_pageA->getWidgets().empty());
        }
        // The pipe may be absent, which counts as 0. Widget and stroke made two entries, so fewer
        // than two means that at least the widget has left the queue.
        const auto pipe = hub->findPipe(kSender, false);
        EXPECT_LT(pipe ? pipe->size() : 0u, 2u)
            << "the widget no longer holds back the stroke behind it";
    }
}

TEST_F(WidgetActions, AreCancelledWithoutATopicOrAWidget) {
    const auto unread = std::make_shared<WidgetAction>();
    // Reading fails for this type, but the action still exists, without a widget. Preparing it
    // succeeds all the same; the cancellation comes with execute.
    unread->fromJson(JsonData(widgetMessage("ChartWidget", 30, 1)));
    ASSERT_TRUE(unread->prepareExecutor());
    EXPECT_FALSE(unread->execute());
    EXPECT_EQ(unread->getExecutor()->getState(), kExecutorCancelled);
    EXPECT_TRUE(m_pageA->getWidgets().empty());

    const auto image = received<WidgetAction>(widgetMessage("ImageWidget", 31, 1));
    ASSERT_TRUE(image->prepareExecutor());
    // The topic goes away between the two steps, so execute must not rely on what prepareExecutor
    // found.
    DataHub::instance()->closeTopic();
    EXPECT_FALSE(image->execute());
    EXPECT_EQ(image->getExecutor()->getState(), kExecutorCancelled);
}

TEST_F(WidgetActions, AreCancelledWhenTheirPageIsTurnedAwayBeforeTheyRun) {
    const auto image = received<WidgetAction>(widgetMessage("ImageWidget", 30, 1));
    ASSERT_TRUE(image->prepareExecutor());
    // The executor was prepared while m_pageA was shown, so the page has to be checked when the
    // action runs. The widget must land neither on the page it was meant for nor on the one shown
    // now.
    DataHub::instance()->getTopic()->setPage(m_pageB);
    EXPECT_FALSE(image->execute());
    EXPECT_EQ(image->getExecutor()->getState(), kExecutorCancelled);
    EXPECT_TRUE(m_pageA->getWidgets().empty());
    EXPECT_TRUE(m_pageB->getWidgets().empty());
}

TEST_F(WidgetActions, TheSameWidgetReceivedAgainStaysOneWidgetWhereItWasMoved) {
    const auto first = received<WidgetAction>(widgetMessage("ImageWidget", 30, 1));
    ASSERT_TRUE(first->prepareExecutor());
    EXPECT_TRUE(first->execute());
    // The move is made after the first action ran. If the second one put its freshly read widget
    // in place of the old, the move would be lost and element 12 of the transform, its x part,
    // would not be 50.
    Matrix4 moved;
    moved.translate(50.0f, 60.0f, 0.0f);
    first->getWidget()->setTransform(moved);

    const auto again = received<WidgetAction>(widgetMessage("ImageWidget", 30, 1));
    ASSERT_TRUE(again->prepareExecutor());
    // The repeated action counts as executed although it adds nothing to the page.
    EXPECT_TRUE(again->execute());
    EXPECT_TRUE(again->isExecuted());
    ASSERT_EQ(m_pageA->getWidgets().size(), 1u);
    EXPECT_EQ(m_pageA->getWidgets().front(), first->getWidget());
    EXPECT_EQ(m_pageA->getWidgets().front()->getTransform()[12], 50.0f);
}

TEST_F(WidgetActions, TextOnAWidgetReplacesTheTextBlockInItsModel) {
    const auto image = std::make_shared<DataModel::ImageWidget>();
    image->setId(Guid(VLTest::idText(50)));
    const auto old = std::make_shared<DataModel::TextWidget>();
    // The old block has the same id, 51, as the text in the message, which is how the new one
    // finds what to replace. This test creates no screen, so the change is made in the model
    // alone.
    old->setId(Guid(VLTest::idText(51)));
    image->addChild(old);
    m_pageA->addWidget(image);

    const auto text = received<TextAction>(textMessage(51, 1, 50));
    ASSERT_TRUE(text->getTextWidget());
    EXPECT_EQ(text->getTextWidget()->getId(), Guid(VLTest::idText(51)));
    ASSERT_TRUE(text->prepareExecutor());
    EXPECT_TRUE(text->execute());
    EXPECT_TRUE(text->isExecuted());
    ASSERT_EQ(image->getChildren().size(), 1u);
    EXPECT_EQ(image->getChildren().front(), text->getTextWidget());
    EXPECT_EQ(text->getTextWidget()->getText(), "new text");

    const json written = text->toJson().value();
    EXPECT_EQ(written["widgetId"], VLTest::idText(51));
    EXPECT_EQ(written["text"], "new text");
    EXPECT_EQ(written["packetType"], 17);
}

TEST_F(WidgetActions, TextForABlockWithoutAViewFinishesWithoutEffect) {
    // Block 51 is nowhere on the page. That is no reason to cancel: unlike a widget action that
    // has no widget, this one finishes as executed.
    const auto text = received<TextAction>(textMessage(51, 1, 1));
    ASSERT_TRUE(text->prepareExecutor());
    EXPECT_TRUE(text->execute());
    EXPECT_TRUE(text->isExecuted());
    EXPECT_TRUE(m_pageA->getWidgets().empty());
}

TEST_F(WidgetActions, ReceivedWidgetsReachTheViewsOfTheShownPage) {
    const auto board = getChannelBoard();
    board->setCurrentPage(m_pageA);
    // The page is still empty when the screen is made, so the views looked up below can only come
    // from executing the actions.
    board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    const std::pair<const char*, int> widgets[] = {{"ImageWidget", 30}, {"LiveVideoWidget", 31}};
    for (const auto& [type, id] : widgets) {
        const auto action = received<WidgetAction>(widgetMessage(type, id, 1));
        ASSERT_TRUE(action->prepareExecutor());
        EXPECT_TRUE(action->execute());
        const auto view = std::dynamic_pointer_cast<VLRender::View::WidgetView>(
            board->getMainScreen()->findViewById(action->getWidget()->getId()));
        ASSERT_TRUE(view) << type;
        EXPECT_EQ(view->getWidget(), action->getWidget()) << type;
    }
    board->releaseScreen("PRIMARY");
    board->setCurrentPage(nullptr);
}

TEST_F(WidgetActions, TextForAShownBlockUpdatesItsView) {
    const auto shown = std::make_shared<DataModel::TextWidget>();
    shown->fromJson(JsonData(VLTest::widgetJson("TextWidget", VLTest::idText(51), 9)));
    shown->setParentId(m_pageA->getId());
    // Here the block is on the page before the screen is made, so its view exists before the text
    // action arrives.
    m_pageA->addWidget(shown);
    const auto board = getChannelBoard();
    board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    const auto view = std::dynamic_pointer_cast<VLRender::View::TextView>(
        board->getMainScreen()->findViewById(shown->getId()));
    ASSERT_NE(view, nullptr);

    json message = textMessage(51, 1, 1);
    message["width"] = 420;
    message["fontSize"] = 30;
    const auto text = received<TextAction>(message);
    ASSERT_TRUE(text->prepareExecutor());
    EXPECT_TRUE(text->execute());
    EXPECT_TRUE(text->isExecuted());
    // The shown block takes over the values of the received one, and both the page and the view
    // keep their object. A text inside an image goes the other way: there the received object
    // replaces the old child.
    EXPECT_EQ(view->getBounds(), text->getTextWidget()->getBounds());
    EXPECT_FLOAT_EQ(view->getBounds().width(), 420);
    EXPECT_EQ(view->getTextWidget(), shown) << "the page keeps its own widget object";
    EXPECT_EQ(shown->getText(), "new text");
    EXPECT_EQ(shown->getFontSize(), 30);
    EXPECT_FALSE(view->getContentView()->isPictureReady()) << "the next draw finds the new picture";
    board->releaseScreen("PRIMARY");
}
