/*
 * Renders whole UI elements through a camera that covers a small offscreen surface, and checks the
 * vertices and colours that result. Setup runs in a fixed order: engine, GL context, render
 * service, then the camera, which reaches the elements through the parameters of the world
 * transform. Each drawing takes two frames, and the pixels are read from the second.
 */
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/json_data.h"
#include "core/rect.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gl/gl_color_element.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/render_parameters.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

using namespace VLRender;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Views drawn into the test FBO with a camera over the whole surface.
class GLViewTest : public VLTest::EngineFixture {
protected:
    GLViewTest() : m_gl(true, kWidth, kHeight) {}

    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())->init();
        m_camera.setViewport(kWidth, kHeight);
        // Plain pointers link the world to the parameters and those to the camera. All three are
        // members of the fixture, so they live equally long.
        m_parameters.setCamera(&m_camera);
        m_world.setParameters(&m_parameters);
        m_context->getRenderService()->setViewport(0, 0, kWidth, kHeight);
    }

    // The first frame makes the GL buffers, the second draws.
    void drawTwice(UIElement& element) {
        for (int i = 0; i < 2; ++i) {
            // Clearing before each frame leaves only the second one's drawing on the surface.
            m_context->getRenderService()->clear(Color(0, 0, 0, 255));
            element.render(m_world);
        }
    }

    void expectPixel(int x, int y, int r, int g, int b) {
        const auto p = m_gl.pixel(x, y);
        EXPECT_NEAR(p[0], r, 3) << "at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 3) << "at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 3) << "at " << x << "," << y;
    }

    // Declared before m_context so that it is destroyed after it: what the render context holds
    // goes while the GL context still exists.
    VLTest::GLTestContext m_gl;
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    Camera m_camera;
    RenderParameters m_parameters;
    Transform m_world;
};

}  // namespace

TEST_F(GLViewTest, ColourElementFillsItsBounds) {
    GL::GLColorElement element(m_context);
    element.setBounds(VLCore::Rect(10, 20, 30, 40));
    const auto& v = element.getDrawingModel()->getPositions();
    // x, y pairs in triangle strip order: top left, bottom left, top right, bottom right. The
    // bounds give x 10 to 10 + 30 = 40 and y 20 to 20 + 40 = 60.
    const float corners[8] = {10, 20, 10, 60, 40, 20, 40, 60};
    ASSERT_EQ(v.size(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v.data()[i], corners[i]) << i;

    element.setColor(Color(0, 0, 255, 255));
    drawTwice(element);
    expectPixel(25, 40, 0, 0, 255);
    expectPixel(45, 40, 0, 0, 0);
}

TEST_F(GLViewTest, PageViewDrawsItsBackgroundUnderItsInk) {
    nlohmann::json text = VLTest::pageJson(VLTest::idText(1));
    // Alpha comes first, so this is opaque green.
    text["bgColor"] = "#ff00ff00";
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->fromJson(VLCore::JsonData(text));
    auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
    stroke->setId(VLCore::newGuid());
    stroke->getPenStyle().setStrokeThickness(8.0f);
    for (float x = 20; x <= 180; x += 10)
        stroke->addPoint(VLCore::DataModel::StylusPoint(x, 50, 0.5f), false);
    // No sample above was flagged as the last one, so the stroke is ended here, before the page
    // and view get it.
    stroke->finish();
    page->getMarkableLayer()->addStroke(stroke);

    auto view = std::make_shared<View::SinglePageView>(m_context);
    view->bindPage(page);
    drawTwice(*view);
    // No pen colour was set, so black is the default. Thickness 8 at pressure 0.5 inks y 46 to 54,
    // which leaves the background showing at y 20.
    expectPixel(100, 50, 0, 0, 0);
    expectPixel(100, 20, 0, 255, 0);
}
