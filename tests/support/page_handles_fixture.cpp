/*
 * Sets up a page with one image on a main screen, for tests that select widgets and work the
 * handles around them. SetUp builds from the topic to the page, the screen, the image and the
 * handle container, each needing the one before, and TearDown releases the screen before it closes
 * the topic. selectAt puts a widget under the handles, and commandsWith collects the command
 * actions the session has sent.
 */
#include "support/page_handles_fixture.h"

#include "core/action/base_action.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "core/matrix4.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/transform.h"
#include "render/view/handle_container_view.h"
#include "render/view/widget_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/widget_on_page.h"

using nlohmann::json;

namespace VLTest {

void PageHandlesFixture::SetUp() {
    SessionFixture::SetUp();
    VLCore::DataHub::instance()->createTopic("room");
    m_page = numberedPage(1, 3);
    VLCore::DataHub::instance()->getTopic()->setPage(m_page);
    m_board = VLCore::getChannelBoard();
    m_board->createMainScreen(0, "PRIMARY", 2048, 1280, m_context);
    m_image = addWidget(imageWidgetJson(idText(40), 1));
    ASSERT_TRUE(m_image);
    m_handles = scene()->getHandleContainerView();
    ASSERT_TRUE(m_handles);
    // Notifications from the setup are dropped here, so that a test sees only those it causes
    // itself.
    clearAppNotifications();
}

void PageHandlesFixture::TearDown() {
    m_board->clearUICommands();
    m_board->releaseScreen("PRIMARY");
    VLCore::DataHub::instance()->closeTopic();
    SessionFixture::TearDown();
}

std::shared_ptr<VLRender::Scene::PageScene> PageHandlesFixture::scene() const {
    // The scene is looked up afresh on each call and not kept, so this works only while the main
    // screen exists.
    return m_board->getMainScreen()->getPageScene();
}

std::shared_ptr<VLRender::View::WidgetView> PageHandlesFixture::addWidget(const json& widgetJson) {
    return addWidgetToPage(*m_board, *m_page, widgetJson);
}

void PageHandlesFixture::selectAt(const std::shared_ptr<VLRender::View::WidgetView>& view,
                                  const VLCore::Rect& bounds) {
    // Bounds and transform are set before the selection, and the handles are then drawn once, so
    // that they have met the new geometry before a test touches them.
    view->setBounds(bounds);
    view->setTransform(VLCore::Matrix4());
    m_handles->select(view);
    m_handles->draw(VLRender::Transform());
}

std::vector<json> PageHandlesFixture::commandsWith(int code, size_t count) {
    std::vector<json> commands;
    // The condition may run several times over the texts, so the list is emptied each time;
    // otherwise a message seen twice would count twice. EXPECT is used because ASSERT cannot leave
    // a function that returns a value: when the wait fails, the caller gets whatever the last look
    // found, which may be fewer than count.
    EXPECT_TRUE(session().waitForActions([&](const std::vector<std::string>& texts) {
        commands.clear();
        for (const auto& text : texts) {
            const json message = json::parse(text);
            if (message["packetType"] == VLCore::kPacketCommand && message["CommandCode"] == code)
                commands.push_back(message);
        }
        return commands.size() >= count;
    })) << count
        << " command actions with code " << code << " expected";
    return commands;
}

}  // namespace VLTest
