/*
 * Draws a bound text block into a small GL target and reads pixels back, before and after its
 * picture exists on disk. The fixture sets up the GL context, the render service and a camera of
 * the same size. The test then goes through one order of events: draw without a picture, write the
 * file, give the notice, keep drawing until the decoded picture is ready, and check the colours.
 */
#include "render/view/text_view.h"

#include "core/datamodel/text_widget.h"
#include "io/velorin_file_interface.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/render_parameters.h"
#include "render/view/text_content_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/eventually.h"
#include "support/gl_test_context.h"
#include "support/image_writer.h"

#include <gtest/gtest.h>

using namespace VLRender;

namespace {

constexpr int kTextWidth = 200;
constexpr int kTextHeight = 100;
constexpr int kTextPngRgb = 2;  // PNG_COLOR_TYPE_RGB

class TextViewGL : public VLTest::EngineFixture {
protected:
    TextViewGL() : m_gl(true, kTextWidth, kTextHeight) {}

    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())->init();
        m_camera.setViewport(kTextWidth, kTextHeight);
        m_parameters.setCamera(&m_camera);
        m_world.setParameters(&m_parameters);
        m_context->getRenderService()->setViewport(0, 0, kTextWidth, kTextHeight);
    }

    // The first frame makes the GL buffers, the second draws.
    void drawTwice(UIElement& element) {
        for (int i = 0; i < 2; ++i) {
            // Opaque black, so a red value of 0 means that nothing was drawn there; the block's
            // background f2 would read 242.
            m_context->getRenderService()->clear(Color(0, 0, 0, 255));
            element.render(m_world);
        }
    }

    // Declared first, so it is constructed before the render context and destroyed after it.
    VLTest::GLTestContext m_gl;
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    Camera m_camera;
    RenderParameters m_parameters;
    Transform m_world;
};

}  // namespace

TEST_F(TextViewGL, ABlockShowsItsPictureOnceTheFileExists) {
    auto widget = std::make_shared<VLCore::DataModel::TextWidget>();
    widget->setId(VLCore::Guid(VLTest::idText(7)));
    widget->setBounds(VLCore::Rect(20, 10, 100, 50));
    widget->setText("abc");
    widget->setTextColor("#ff000000");
    widget->setBgColor("#fff2f2f2");
    widget->setFontSize(20);
    auto view = std::make_shared<View::TextView>(m_context);
    ASSERT_TRUE(view->bindWidget(widget));
    VLTest::clearAppNotifications();

    drawTwice(*view);
    // Inside the bounds, which span x 20 to 120 and y 10 to 60.
    const auto none = m_gl.pixel(60, 30);
    EXPECT_EQ(none[0], 0) << "no picture yet";
    EXPECT_EQ(VLTest::appNotifications().size(), 1u) << "asked once over both frames";

    VLTest::PngPicture picture;
    picture.width = 4;
    picture.height = 4;
    picture.colorType = kTextPngRgb;
    for (int i = 0; i < 16; ++i) picture.rows.insert(picture.rows.end(), {255, 0, 0});
    // The name comes from the same four values the widget holds; a difference in one of them would
    // leave the file unnoticed.
    VLTest::writePng(
        m_dir.file(View::TextContentView::pictureName("abc", "#ff000000", "#fff2f2f2", 20)),
        picture);
    VLIO::VelorinFileInterface::textPictureWritten();
    // Decoded off the drawing thread, shown from the frame after it came.
    ASSERT_TRUE(VLTest::eventually([&] {
        // Drawing belongs in the polled condition, because a frame has to run to take over the
        // finished decode.
        drawTwice(*view);
        return view->getContentView()->isPictureReady();
    }));
    drawTwice(*view);
    const auto shown = m_gl.pixel(60, 30);
    EXPECT_NEAR(shown[0], 255, 3);
    EXPECT_NEAR(shown[1], 0, 3);
    EXPECT_NEAR(shown[2], 0, 3);
    // Past the right edge at 120 and the bottom edge at 60.
    const auto outside = m_gl.pixel(150, 80);
    EXPECT_EQ(outside[0], 0) << "only over the block's bounds";
    EXPECT_EQ(VLTest::appNotifications().size(), 1u);
}
