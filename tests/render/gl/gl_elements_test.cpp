/*
 * Draws the GL elements into a test context and reads pixels back, to check which shader program,
 * colours and blend state they use. Elements come from one GL layer and are set up with bounds and
 * a frame or colours; they are then rendered twice, because the first pass only prepares the
 * buffers. start() runs first in each test, with the dialect and sometimes a background colour
 * that makes wrong blending visible. The zoom rectangle's clamping is checked on its geometry
 * alone, without drawing.
 */
#include "core/rect.h"
#include "render/element_kind.h"
#include "render/gl/gl_image_element.h"
#include "render/gl/gl_model_layer.h"
#include "render/gl/gl_rectangle_element.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/gl_video_element.h"
#include "render/gl/gl_zoom_rect_model.h"
#include "render/gl/model/bordered_rectangle_model.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/gl/program_service.h"
#include "render/media/frame_data.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/gl_yuv_frame.h"
#include "render/text/text_element.h"
#include "support/gl_render_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VLRender;
using VLRender::GL::ProgramService;
using VLRender::Media::Frame;
using VLRender::Media::FrameData;

namespace {

class GLElementsTest : public VLTest::GLRenderFixture {
protected:
    // The flag chooses the dialect for the whole fixture: OpenGL ES by default, while the desktop
    // fixture passes false.
    explicit GLElementsTest(bool openGLES = true) : GLRenderFixture(openGLES) {}

    std::shared_ptr<VisualElement> create(ElementKind kind) {
        return m_layer.createElement(static_cast<int>(kind), m_context);
    }

    // The first render makes the buffers, the second draws.
    void renderTwice(UIElement& element) {
        element.render(m_world);
        element.render(m_world);
    }

    GL::GLModelLayer m_layer{nullptr};
};

// The desktop dialect's grey program takes the red channel alone: a colour frame drawn with it
// shows grey.
class DesktopGLElementsTest : public GLElementsTest {
protected:
    DesktopGLElementsTest() : GLElementsTest(false) {}
};

// Fills the four pixels of a 2 by 2 frame with one value. The copy runs over the whole of pixel,
// so it must hold as many bytes as the format takes: one for kLuminance, four otherwise. A longer
// one would run past the end of the buffer at the last pixel.
std::shared_ptr<Media::GLRGBAFrame> solidFrame(int format, std::vector<char> pixel) {
    auto frame = std::make_shared<Media::GLRGBAFrame>();
    frame->setSize(2, 2, format);
    const size_t bytes = format == Frame::kLuminance ? 1 : 4;
    for (size_t i = 0; i < 4; ++i)
        std::copy(pixel.begin(), pixel.end(), frame->getPixels() + i * bytes);
    return frame;
}

// A grey I420 picture: Y, U and V all at one value.
struct GreyI420 {
    // I420 stores U and V at half the width and height, so a 4 by 4 picture has 16 bytes of Y and
    // 4 of each chroma plane. Width and height should be even for the division by 4 to fit.
    explicit GreyI420(int width, int height, unsigned char value)
        : y(width * height, value), uv(width * height / 4, value) {
        data.width = width;
        data.height = height;
        data.format = FrameData::kI420;
        // The planes point into this object's own vectors, so it has to outlive any use of data,
        // and a copy would still point at the first object's buffers.
        data.yPlane = y.data();
        // One buffer can serve as both chroma planes because U and V have the same size and value.
        data.uPlane = data.vPlane = uv.data();
    }
    std::vector<unsigned char> y, uv;
    FrameData data;
};

}  // namespace

TEST_F(GLElementsTest, TheGLLayerMakesEveryPictureKindEmpty) {
    start(Context::kOpenGLES2);
    for (ElementKind kind : {ElementKind::Image, ElementKind::Rectangle, ElementKind::Text,
                             ElementKind::ZoomRect, ElementKind::Video}) {
        const auto element = create(kind);
        ASSERT_NE(element, nullptr) << static_cast<int>(kind);
        EXPECT_EQ(element->getType(), static_cast<int>(kind));
        // Creating an element hands it to the caller without adding it to the layer, so the count
        // stays 0.
        EXPECT_EQ(m_layer.elementCount(), 0u);
    }
    EXPECT_EQ(std::static_pointer_cast<GL::GLImageElement>(create(ElementKind::Image))->getFrame(),
              nullptr);
    // A kind the GL layer cannot make gives null, which callers have to check before using the
    // element.
    EXPECT_EQ(create(ElementKind::AnimatedImage), nullptr);
}

TEST_F(GLElementsTest, AnImageElementPicksTheProgramByTheFrameFormat) {
    start(Context::kOpenGLES2);
    const struct {
        int format;
        std::vector<char> pixel;
        int program;
        int grey;
    } cases[] = {
        {Frame::kLuminance, {char(100)}, ProgramService::kGRAYTexturedRectangle, 100},
        {Frame::kRGBA,
         {char(60), char(60), char(60), char(255)},
         ProgramService::kTexturedRectangle,
         60},
    };
    for (const auto& c : cases) {
        auto image = std::static_pointer_cast<GL::GLImageElement>(create(ElementKind::Image));
        image->setBounds(VLCore::Rect(10, 10, 40, 40));
        image->setFrame(solidFrame(c.format, c.pixel));
        // The program is already settled by setFrame, before anything is rendered.
        EXPECT_EQ(image->getDrawingModel()->getProgramId(), c.program) << c.format;
        renderTwice(*image);
        // The bounds run from 10 to 50 on both axes: (30, 30) is the middle, while (60, 30) lies
        // beyond the right edge and must keep the background.
        expectPixel(30, 30, c.grey, c.grey, c.grey);
        expectPixel(60, 30, 0, 0, 0);
    }
}

TEST_F(DesktopGLElementsTest, AnImageElementSwitchesProgramWhenItsFramesChangeFormat) {
    start(Context::kDesktopGL);
    const struct {
        const char* what;
        int format;
        std::vector<char> pixel;
        int r, g, b;
    } frames[] = {
        {"grey first", Frame::kLuminance, {char(100)}, 100, 100, 100},
        {"then red", Frame::kRGBA, {char(255), 0, 0, char(255)}, 255, 0, 0},
        {"grey again", Frame::kLuminance, {char(60)}, 60, 60, 60},
    };
    // One element takes the three frames in turn, so the program has to change in both directions.
    // If the grey program stayed in use for the second frame, its red channel alone would give
    // 255, 255, 255 instead of red.
    auto image = std::static_pointer_cast<GL::GLImageElement>(create(ElementKind::Image));
    image->setBounds(VLCore::Rect(10, 10, 40, 40));
    for (const auto& f : frames) {
        image->setFrame(solidFrame(f.format, f.pixel));
        renderTwice(*image);
        SCOPED_TRACE(f.what);
        expectPixel(30, 30, f.r, f.g, f.b);
    }
}

TEST_F(GLElementsTest, AFrameThatIsNotAGLFrameShowsNothing) {
    // Fulfils the frame interface without being one of the GL frame types, so the element has no
    // texture it could draw.
    struct PlainFrame : Frame {
        bool prepare() override { return true; }
        void release() override {}
        void resetTexture(std::shared_ptr<Context>) override {}
        void resolveTexture(std::shared_ptr<Context>) override {}
    };
    start(Context::kOpenGLES2);
    auto image = std::static_pointer_cast<GL::GLImageElement>(create(ElementKind::Image));
    // A usable frame is set first, so the nulls below show that the old frame was dropped and not
    // kept on screen.
    image->setFrame(solidFrame(Frame::kLuminance, {char(100)}));
    image->setFrame(std::make_shared<PlainFrame>());
    EXPECT_EQ(image->getFrame(), nullptr);
    EXPECT_EQ(image->getDrawingModel()->getFrame(), nullptr);
}

TEST_F(GLElementsTest, VideoIsDrawnOpaqueAndLeavesBlendingOn) {
    // The blue background would show through if the video were blended, so a pure red pixel proves
    // an opaque draw.
    start(Context::kOpenGLES2, Color(0, 0, 255, 255));
    service().enableBlending();
    auto* gl = m_gl.context().functions();

    // Fully transparent red would vanish with blending on.
    auto rgba = std::static_pointer_cast<GL::GLVideoElement>(create(ElementKind::Video));
    rgba->setBounds(VLCore::Rect(0, 0, 50, 50));
    rgba->setFrame(solidFrame(Frame::kRGBA, {char(255), 0, 0, 0}));
    renderTwice(*rgba);
    expectPixel(25, 25, 255, 0, 0);
    EXPECT_TRUE(gl->glIsEnabled(GL_BLEND));

    // With U and V at 128, the neutral chroma value, the conversion gives grey close to Y. The
    // tolerance of 4 in the pixel check leaves room for the rounding and range of the conversion.
    GreyI420 picture(4, 4, 128);
    auto yuv = std::make_shared<Media::GLYUVFrame>();
    yuv->setFrameData(picture.data);
    auto video = std::static_pointer_cast<GL::GLVideoElement>(create(ElementKind::Video));
    video->setBounds(VLCore::Rect(100, 0, 50, 50));
    video->setFrame(yuv);
    renderTwice(*video);
    EXPECT_EQ(video->getDrawingModel()->getProgramId(), ProgramService::kYUVTexturedRectangle);
    expectPixel(125, 25, 128, 128, 128, 4);
    EXPECT_TRUE(gl->glIsEnabled(GL_BLEND));
    yuv->release();

    auto empty = std::static_pointer_cast<GL::GLVideoElement>(create(ElementKind::Video));
    // Blending is turned off first, so an element that switched it on after every render, even
    // without a frame, would be caught.
    service().disableBlending();
    empty->render(m_world);
    EXPECT_FALSE(gl->glIsEnabled(GL_BLEND));  // without a frame nothing is touched
}

TEST_F(GLElementsTest, ARectangleElementDrawsItsBorderAndFill) {
    start(Context::kOpenGLES2);
    auto rect = std::static_pointer_cast<GL::GLRectangleElement>(create(ElementKind::Rectangle));
    EXPECT_FLOAT_EQ(rect->getDrawingModel()->getLineWidth(), 3.0f);
    EXPECT_EQ(rect->getBorderColor().a(), 1.0f);
    rect->setBounds(VLCore::Rect(50, 25, 100, 50));
    rect->setBorderColor(Color(255, 0, 0, 255));
    rect->setRectColor(Color(0, 255, 0, 255));
    rect->setLineWidth(6.0f);
    renderTwice(*rect);
    // The bounds run from 50 to 150 and from 25 to 75. The centre shows the fill, x 52 lies 2
    // inside the left edge and so within the border of width 6, and x 40 is 10 outside.
    expectPixel(100, 50, 0, 255, 0);
    expectPixel(52, 50, 255, 0, 0);
    expectPixel(40, 50, 0, 0, 0);
}

TEST_F(GLElementsTest, TheZoomRingStaysOnTheBoard) {
    start(Context::kOpenGLES2);
    auto zoom = std::static_pointer_cast<GL::GLZoomRectModel>(create(ElementKind::ZoomRect));
    // Without a board size there is nothing to keep the rectangle within, so the model is not
    // ready until setSize.
    EXPECT_FALSE(zoom->isReady());
    zoom->setSize(2048, 1280);
    // A rectangle that runs over the edge is moved, not shrunk: 1800 + 400 passes 2048, so x
    // becomes 2048 - 400 = 1648, and 1200 + 200 passes 1280, so y becomes 1080. Negative positions
    // go to 0. One wider than the board cannot fit; it keeps its width of 3000 and stays at 0.
    const struct {
        VLCore::Rect bounds;
        VLCore::Rect inner;
    } cases[] = {
        {{1800, 100, 400, 300}, {1648, 100, 400, 300}},
        {{-50, -20, 100, 100}, {0, 0, 100, 100}},
        {{0, 0, 3000, 100}, {0, 0, 3000, 100}},
        {{100, 1200, 50, 200}, {100, 1080, 50, 200}},
    };
    for (const auto& c : cases) {
        zoom->setBounds(c.bounds);
        EXPECT_EQ(zoom->getInnerRect(), c.inner) << c.bounds.x() << "," << c.bounds.y();
    }
    // The zoom matrix places the rectangle; the element's own transform stays.
    zoom->setBounds(VLCore::Rect(0, 0, 100, 100));
    zoom->setTransform(VLCore::Matrix4().translate(30, 40));
    EXPECT_EQ(zoom->getInnerRect(), VLCore::Rect(30, 40, 100, 100));
    EXPECT_EQ(zoom->getLocalTransform().getMatrix(), VLCore::Matrix4());
}

TEST_F(GLElementsTest, TheZoomRingDarkensOnlyOutsideTheRectangle) {
    start(Context::kOpenGLES2, Color(255, 255, 255, 255));
    service().enableBlending();
    auto zoom = std::static_pointer_cast<GL::GLZoomRectModel>(create(ElementKind::ZoomRect));
    // An alpha of 127 over white leaves 255 * (1 - 127 / 255) = 128, the value expected outside
    // the rectangle.
    zoom->setColor(Color(0, 0, 0, 127));
    // The size comes before the bounds, since the bounds are fitted to the board.
    zoom->setSize(kWidth, kHeight);
    zoom->setBounds(VLCore::Rect(50, 25, 100, 50));
    renderTwice(*zoom);
    // Two opposite corners of the board and a point on each of two sides of the rectangle, so that
    // more than one part of the ring is checked.
    for (const auto& [x, y] : {std::pair{10, 10}, {190, 90}, {100, 10}, {10, 50}})
        expectPixel(x, y, 128, 128, 128, 2);
    expectPixel(100, 50, 255, 255, 255);
    // Only 5 inside the rectangle's corner at (50, 25), which catches a ring that reaches too far
    // in.
    expectPixel(55, 30, 255, 255, 255);
}
