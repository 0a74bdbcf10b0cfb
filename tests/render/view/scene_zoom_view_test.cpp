/*
 * Checks the rectangle on the main screen that selects which part of the board an assistant screen
 * shows enlarged. Menu calls, board calls and touches move it, and the tests read back its corner
 * and size, the camera's scroll and the transform for the assistant screen. The zoom view exists
 * for use only while an assistant screen does, so the setup makes both screens before entering
 * zoom mode.
 */
#include "render/view/scene_zoom_view.h"

#include "core/hub/channel_board.h"
#include "core/point.h"
#include "io/velorin_menu_interface.h"
#include "render/context.h"
#include "render/gesture/single_touch_info.h"
#include "render/scene/assistant_screen.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/scene/zoom_scene.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLRender;
using View::SceneZoomView;

namespace {

// A board of 2048 x 1280 on a main screen of that size, with a 1920 x 1080 assistant screen and
// the zoom view shown.
class SceneZoom : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The page and both screens come first, because entering zoom mode without an assistant
        // screen shows nothing.
        board().setCurrentPage(VLTest::numberedPage(1, 1));
        m_main = board().createMainScreen(0, "PRIMARY", 2048, 1280, m_context);
        m_assistant = board().createAssistantScreen(0, "ASSISTANT", 1920, 1080, m_context);
        ASSERT_NE(m_assistant, nullptr);
        m_main->enterZoomMode();
        ASSERT_TRUE(m_main->isZoomViewShown());
    }
    void TearDown() override {
        // Scale, margin, screens and page all live on the shared board, so each is put back for
        // the next test.
        board().setZoomScale(VLCore::ChannelBoard::kDefaultZoomScale);
        board().setScrollMargin(0);
        board().releaseScreen("ASSISTANT");
        board().releaseScreen("PRIMARY");
        board().setCurrentPage(nullptr);
    }

    static VLCore::ChannelBoard& board() { return *VLCore::getChannelBoard(); }
    std::shared_ptr<SceneZoomView> zoom() const { return m_main->getPageScene()->getZoomView(); }
    // The size is fixed at 1920 / 3 by 1080 / 3, so this helper fits only the default scale of 3.
    void expectAt(float x, float y, const char* step) const {
        const VLCore::Rect r = zoom()->getZoomRect();
        EXPECT_FLOAT_EQ(r.x(), x) << step;
        EXPECT_FLOAT_EQ(r.y(), y) << step;
        EXPECT_FLOAT_EQ(r.width(), 640) << step;
        EXPECT_FLOAT_EQ(r.height(), 360) << step;
    }
    void touch(int state, float x, float y) {
        Gesture::SingleTouchInfo info;
        info.state = state;
        info.point = VLCore::Point(x, y);
        zoom()->onSingleTouch(info);
    }
    // Undoes the projection: the vertical offset is 1 when unscrolled, and one unit of it is half
    // the camera height. At a height of 1280 an offset of 1.0125 means a scroll of 0.0125 x 640 =
    // 8.
    float scrollY() const {
        const Camera& camera = m_main->getPageScene()->getCamera();
        return (camera.getProjection().getMatrix()[13] - 1.0f) * camera.getHeight() * 0.5f;
    }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<MainScreen> m_main;
    std::shared_ptr<AssistantScreen> m_assistant;
};

}  // namespace

TEST_F(SceneZoom, ShownOnlyWithAnAssistantScreenAndHiddenAtTheNextFrame) {
    const auto scene = m_main->getPageScene();
    EXPECT_EQ(scene->hitTest(VLCore::Point(5, 5), 1, 0), zoom()) << "every touch moves it";
    m_main->exitZoomMode();
    EXPECT_EQ(scene->hitTest(VLCore::Point(5, 5), 1, 0), zoom()) << "until the next frame";
    // Leaving zoom mode takes effect in this render; until then the view still receives touches.
    scene->render(Transform());
    EXPECT_FALSE(m_main->isZoomViewShown());

    board().releaseScreen("ASSISTANT");
    m_main->enterZoomMode();
    EXPECT_FALSE(m_main->isZoomViewShown()) << "no assistant screen";
}

TEST_F(SceneZoom, AreaStepsReadTheBoardLikeAPage) {
    expectAt(0, 0, "start: 1920 x 1080 at zoom scale 3");
    VLIO::VelorinMenuInterface::moveToPreviousArea();
    expectAt(0, 0, "backward at the corner stays");
    // A step is 576, nine tenths of the width. The third would reach 1728 but stops at 2048 - 640
    // = 1408, and the next one starts a row 504 lower.
    const struct {
        float x, y;
    } forward[] = {{576, 0}, {1152, 0}, {1408, 0}, {0, 504}, {576, 504}, {1152, 504}, {1408, 504}};
    for (const auto& step : forward) {
        VLIO::VelorinMenuInterface::moveToNextArea();
        expectAt(step.x, step.y, "forward");
    }
    // Another row would begin at 1008 and end at 1368, past the board's 1280.
    VLIO::VelorinMenuInterface::moveToNextArea();
    expectAt(1408, 504, "no row below fits");
    VLIO::VelorinMenuInterface::moveToNextRow();
    expectAt(1408, 504, "nor for the next row");

    // Back from 1408 the steps give 832 and 256, then stop at the left edge before going to the
    // right end of the row above.
    const struct { float x, y; } backward[] = {{832, 504}, {256, 504}, {0, 504}, {1408, 0}};
    for (const auto& step : backward) {
        VLIO::VelorinMenuInterface::moveToPreviousArea();
        expectAt(step.x, step.y, "backward");
    }
    board().moveToNextRow();
    expectAt(0, 504, "next row from the row above");
}

TEST_F(SceneZoom, BackwardFromTheLeftEdgeNearTheTopGoesToTheCorner) {
    // Centring on (320, 280) puts the corner at (0, 100), less than the 504 of a row.
    touch(0, 320, 280);
    touch(1, 320, 280);
    expectAt(0, 100, "dragged");
    board().moveToPreviousArea();
    expectAt(0, 0, "less than a row below the top");
}

TEST_F(SceneZoom, ResetKeepsTheCornerAndTakesTheNewScale) {
    board().moveToNextArea();
    VLIO::VelorinMenuInterface::setZoomLevel(4.0f);
    // At scale 4 the size is 1920 / 4 by 1080 / 4, while the corner stays at 576.
    const VLCore::Rect r = zoom()->getZoomRect();
    EXPECT_FLOAT_EQ(r.x(), 576);
    EXPECT_FLOAT_EQ(r.y(), 0);
    EXPECT_FLOAT_EQ(r.width(), 480);
    EXPECT_FLOAT_EQ(r.height(), 270);
}

TEST_F(SceneZoom, DragCentresTheRectangleAndKeepsItOnTheBoard) {
    touch(0, 1000, 600);
    expectAt(0, 0, "a begin only remembers");
    touch(1, 1000, 600);
    // Half the size is taken off the finger's position: 1000 - 320 and 600 - 180.
    expectAt(680, 420, "centred under the finger");
    touch(1, 2040, 5);
    expectAt(1408, 0, "stopped at the corner");
    touch(3, 10, 10);
    expectAt(1408, 0, "a cancel moves nothing");
}

TEST_F(SceneZoom, BottomBandScrollsEightPerMoveUpToTheMargin) {
    const struct {
        float margin;
        float scrolls[4];
    } cases[] = {{0, {0, 0, 0, 0}}, {20, {0, 8, 16, 20}}};
    for (const auto& c : cases) {
        board().setScrollMargin(c.margin);  // the main screen is board-sized: pixels are units
        // The scroll is reset because the camera is kept from one case to the next.
        m_main->getPageScene()->getCamera().setScrollY(0);
        touch(0, 1000, 600);
        touch(1, 1000, 600);  // to the middle: the rectangle does not touch the band yet
        for (int i = 0; i < 4; ++i) {
            // The first move only brings the rectangle to the bottom. Each later one scrolls by 8,
            // and with a margin of 20 the last is cut from 24 to 20.
            touch(1, 1000, 1200 + 10 * i);
            EXPECT_NEAR(scrollY(), c.scrolls[i], 0.01) << "margin " << c.margin << " move " << i;
        }
    }
}

TEST_F(SceneZoom, ZoomTransformFillsTheAssistantViewportWithTheRectangle) {
    const auto zoomScene = m_assistant->getZoomScene();
    ASSERT_NE(zoomScene, nullptr);
    // The viewport has the board's width at the assistant's proportions: 2048 x 1080 / 1920 =
    // 1152.
    EXPECT_EQ(zoomScene->getViewportSize()[0], 2048);
    EXPECT_EQ(zoomScene->getViewportSize()[1], 1152);
    board().moveToNextArea();
    const Transform& t = zoom()->getZoomTransform(zoomScene->getViewportSize());
    float x = 0, y = 0;
    // The rectangle's centre (576 + 320, 180), one unit lower for the unscrolled camera.
    t.getMatrix().map(896, 181, x, y);
    // The centre lands at half of 2048 across and half of the board's 1280 down.
    EXPECT_FLOAT_EQ(x, 1024);
    EXPECT_NEAR(y, 640, 0.01);
}
