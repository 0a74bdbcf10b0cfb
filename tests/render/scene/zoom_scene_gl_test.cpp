#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/scene/assistant_screen.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

using namespace VLRender;

namespace {

// Both screens draw into the same FBO, one after the other; at the board's aspect a screen of
// 320 x 200 shows the whole 2048 x 1280 board.
constexpr int kZoomWidth = 320;
constexpr int kZoomHeight = 200;

class ZoomSceneGL : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())->init();
        m_context->setRenderMode(Context::kOnDemand);

        auto page = std::make_shared<VLCore::DataModel::Page>();
        nlohmann::json text = VLTest::pageJson(VLTest::idText(1));
        text["bgColor"] = "#ffff0000";
        page->fromJson(VLCore::JsonData(text));
        board().setCurrentPage(page);
        m_main = board().createMainScreen(0, "PRIMARY", kZoomWidth, kZoomHeight, m_context);
        m_assistant =
            board().createAssistantScreen(0, "ASSISTANT", kZoomWidth, kZoomHeight, m_context);
        // A green square on the red page, board units (20, 20) to (40, 40).
        auto square = std::make_shared<View::BaseView>(m_context);
        square->setBounds(VLCore::Rect(20, 20, 20, 20));
        square->setBackgroundColor(Color(0, 255, 0, 255));
        m_main->getPageScene()->getPageView()->addSubview(square);
        m_main->enterZoomMode();
    }
    void TearDown() override {
        board().releaseScreen("ASSISTANT");
        board().releaseScreen("PRIMARY");
        board().setCurrentPage(nullptr);
    }

    static VLCore::ChannelBoard& board() { return *VLCore::getChannelBoard(); }
    // As a paint does: the pending GL missions (vertex updates), then the frame. The first
    // frames make the GL buffers (and give the zoom scene its source).
    void draw(BaseScreen& screen) {
        auto& service =
            *std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService());
        for (int i = 0; i < 3; ++i) {
            service.runPendingMissions();
            screen.render();
        }
    }
    void expectColour(int x, int y, int r, int g, int b, const char* what) {
        const auto p = m_gl.pixel(x, y);
        EXPECT_NEAR(p[0], r, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 4) << what << " at " << x << "," << y;
    }

    VLTest::GLTestContext m_gl{true, kZoomWidth, kZoomHeight};
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<MainScreen> m_main;
    std::shared_ptr<AssistantScreen> m_assistant;
};

}  // namespace

TEST_F(ZoomSceneGL, AssistantShowsTheRectangleThreeTimesLargerWhileTheMainScreenDarkensTheRest) {
    // The rectangle is a third of the assistant screen: 106.7 x 66.7 board units at (0, 0).
    draw(*m_main);
    expectColour(5, 5, 0, 255, 0, "main: the square inside the rectangle");
    expectColour(12, 8, 255, 0, 0, "main: the page inside the rectangle");
    expectColour(100, 100, 128, 0, 0, "main: darkened outside");

    draw(*m_assistant);
    // 3 pixels per board unit: the square covers x 60..120, y 57..117 (the unscrolled camera's
    // one unit).
    expectColour(90, 87, 0, 255, 0, "assistant: the square enlarged");
    expectColour(55, 87, 255, 0, 0, "assistant: left of the square");
    expectColour(125, 87, 255, 0, 0, "assistant: right of the square");
    expectColour(200, 150, 255, 0, 0, "assistant: the page, not darkened");

    board().moveToNextArea();  // 96 units on
    draw(*m_assistant);
    expectColour(90, 87, 255, 0, 0, "assistant: the square left behind");
    draw(*m_main);
    expectColour(12, 8, 128, 0, 0, "main: the old place darkened");
    expectColour(20, 8, 255, 0, 0, "main: the new place");
}
