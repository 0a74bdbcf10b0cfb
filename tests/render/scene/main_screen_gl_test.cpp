#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

using namespace VLRender;

namespace {

constexpr int kMainWidth = 160;
constexpr int kMainHeight = 100;

// A main screen made by the board, drawing into the test FBO.
class MainScreenGL : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())->init();
        m_context->setRenderMode(Context::kOnDemand);
    }
    void TearDown() override {
        board().releaseScreen("PRIMARY");
        board().setCurrentPage(nullptr);
    }

    VLCore::ChannelBoard& board() { return *VLCore::getChannelBoard(); }
    std::shared_ptr<MainScreen> screen(int width, int height) {
        return board().createMainScreen(0, "PRIMARY", width, height, m_context);
    }
    void showPage() {
        auto page = std::make_shared<VLCore::DataModel::Page>();
        nlohmann::json text = VLTest::pageJson(VLTest::idText(1));
        text["bgColor"] = "#ff0000ff";
        page->fromJson(VLCore::JsonData(text));
        board().setCurrentPage(page);
    }

    VLTest::GLTestContext m_gl{true, kMainWidth, kMainHeight};
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
};

}  // namespace

TEST_F(MainScreenGL, PageSceneCameraCoversTheBoardAtTheScreensAspect) {
    showPage();
    const struct {
        int width, height, cameraWidth, cameraHeight;
    } cases[] = {{1600, 900, 2275, 1280}, {1280, 1024, 2048, 1638}};
    for (const auto& c : cases) {
        const auto main = screen(c.width, c.height);
        const Camera& camera = main->getPageScene()->getCamera();
        EXPECT_EQ(camera.getWidth(), c.cameraWidth) << c.width << "x" << c.height;
        EXPECT_EQ(camera.getHeight(), c.cameraHeight) << c.width << "x" << c.height;
    }
    board().resizeScreen("PRIMARY", 1600, 900);
    EXPECT_EQ(board().getMainScreen()->getPageScene()->getCamera().getWidth(), 2275);
}

TEST_F(MainScreenGL, OnDemandSixFramesDrawTheSeventhNeitherDrawsNorClears) {
    const auto main = screen(kMainWidth, kMainHeight);
    EXPECT_TRUE(main->render()) << "no page yet: the loading view";
    showPage();
    main->setPage(board().getCurrentPage());
    int frames = 0;
    while (main->render() && frames < 20) ++frames;  // the GL buffers are made on the way
    ASSERT_LT(frames, 20) << "the screen settles";
    EXPECT_EQ(m_gl.pixel(80, 50)[2], 255) << "the page's blue";

    main->getPageScene()->getPageView()->invalidate(false);
    for (int frame = 1; frame <= 6; ++frame) EXPECT_TRUE(main->render()) << frame;
    m_context->getRenderService()->clear(Color(255, 0, 0, 255));
    const uint64_t counted = main->getFrameCounter().getFrames();
    EXPECT_FALSE(main->render());
    EXPECT_EQ(main->getFrameCounter().getFrames(), counted) << "a skipped frame is not counted";
    EXPECT_EQ(m_gl.pixel(80, 50)[0], 255) << "a skipped frame leaves the surface alone";

    main->getPageScene()->getPageView()->invalidate(true);
    EXPECT_TRUE(main->render()) << "an invalidate draws again";
    EXPECT_EQ(m_gl.pixel(80, 50)[2], 255);
}
