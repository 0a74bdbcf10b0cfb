/*
 * Sets up a render pass and checks its pixels. start() must come before service(), which takes the
 * render service from the context made there.
 */
#include "support/gl_render_fixture.h"

#include "render/color.h"
#include "render/gl/gl_render_service.h"

namespace VLTest {

void GLRenderFixture::start(int glType, const VLRender::Color& clear) {
    m_context = std::make_shared<VLRender::Context>();
    ASSERT_TRUE(m_context->init(glType));
    m_context->start();
    service().init();
    m_camera.setViewport(kWidth, kHeight);
    // The camera and parameters are linked by address, as fixture members that outlive the pass.
    m_parameters.setCamera(&m_camera);
    m_world.setParameters(&m_parameters);
    service().setViewport(0, 0, kWidth, kHeight);
    service().clear(clear);
}

VLRender::GL::GLRenderService& GLRenderFixture::service() {
    return *std::dynamic_pointer_cast<VLRender::GL::GLRenderService>(m_context->getRenderService());
}

// Alpha is not compared. With a tolerance of 3, an expected 100 accepts 97 to 103.
void GLRenderFixture::expectPixel(int x, int y, int r, int g, int b, int tolerance) {
    const auto p = m_gl.pixel(x, y);
    EXPECT_NEAR(p[0], r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tolerance) << "at " << x << "," << y;
}

}  // namespace VLTest
