#pragma once

#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/render_parameters.h"
#include "render/transform.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <memory>

namespace VLRender::GL {
class GLRenderService;
}

namespace VLTest {

// A render pass into the test FBO: a started context of one GL type, a camera over the whole
// surface and a frame cleared to a colour.
class GLRenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    explicit GLRenderFixture(bool openGLES = true) : m_gl(openGLES, kWidth, kHeight) {}

    void SetUp() override { ASSERT_TRUE(m_gl.isValid()); }

    // Makes, starts and initialises the context; clears to opaque black unless told otherwise.
    void start(int glType, const VLRender::Color& clear = VLRender::Color(0, 0, 0, 255));
    VLRender::GL::GLRenderService& service();
    void expectPixel(int x, int y, int r, int g, int b, int tolerance = 3);

    GLTestContext m_gl;
    std::shared_ptr<VLRender::Context> m_context;
    VLRender::Camera m_camera;
    VLRender::RenderParameters m_parameters;
    VLRender::Transform m_world;
};

}  // namespace VLTest
