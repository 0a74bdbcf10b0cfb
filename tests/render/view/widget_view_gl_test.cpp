#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/live_video_widget.h"
#include "core/hub/channel_board.h"
#include "core/hub/video_hub.h"
#include "render/animated_image_element.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/image_element.h"
#include "render/media/frame_data.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_source.h"
#include "render/render_parameters.h"
#include "render/transform.h"
#include "render/view/image_view.h"
#include "render/view/loading_view.h"
#include "render/view/video_view.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/image_writer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace VLRender;
using VLRender::Media::BaseSource;

namespace {

constexpr int kWidgetWidth = 200;
constexpr int kWidgetHeight = 100;
constexpr const char* kWidgetMd5 = "0123456789abcdef0123456789abcdef";
constexpr int kWidgetPngRgb = 2;  // PNG_COLOR_TYPE_RGB

// Widget views drawn into the test FBO, one board unit per pixel, with the engine's cache
// folder as the test's.
class WidgetViewGL : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        service().init();
        m_camera.setViewport(kWidgetWidth, kWidgetHeight);
        m_parameters.setCamera(&m_camera);
        m_world.setParameters(&m_parameters);
        service().setViewport(0, 0, kWidgetWidth, kWidgetHeight);
    }
    void TearDown() override { VLCache::ResourceService::instance().clear(); }

    GL::GLRenderService& service() {
        return *std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService());
    }
    void frame(UIElement& element) {
        service().clear(Color(0, 0, 0, 255));
        service().enableBlending();
        element.render(m_world);
        service().disableBlending();
    }
    void expectPixel(int x, int y, int r, int g, int b, const char* what) {
        const auto p = m_gl.pixel(x, y);
        EXPECT_NEAR(p[0], r, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 4) << what << " at " << x << "," << y;
    }
    // A 2x2 texture of one opaque colour under the name, as the sprite sheet registers them.
    void addTexture(const std::string& name, char r, char g, char b) {
        auto picture = std::make_shared<Media::GLRGBAFrame>();
        picture->setSize(2, 2, Media::Frame::kRGBA);
        for (int i = 0; i < 4; ++i) {
            char* pixel = picture->getPixels() + 4 * i;
            pixel[0] = r;
            pixel[1] = g;
            pixel[2] = b;
            pixel[3] = static_cast<char>(255);
        }
        service().getTextureService()->addTexture(name, picture);
    }
    // An image widget at the rectangle for a picture on the file server, cached when asked.
    std::shared_ptr<VLCore::DataModel::ImageWidget> imageWidget(int status, bool cached,
                                                                const VLCore::Rect& bounds) {
        auto resource = std::make_shared<VLCache::ResourceInfo>(
            VLCore::newGuid().str(), "photo.png", "photo.png", kWidgetMd5, false);
        resource->setStatus(status);
        VLCache::ResourceService::instance().addResource(resource);
        if (cached) {
            VLTest::PngPicture picture;
            picture.width = picture.height = 4;
            picture.colorType = kWidgetPngRgb;
            for (int i = 0; i < 16; ++i) picture.rows.insert(picture.rows.end(), {220, 30, 30});
            VLTest::writePng(m_dir.file(std::string(kWidgetMd5) + ".png"), picture);
        }
        auto widget = std::make_shared<VLCore::DataModel::ImageWidget>();
        widget->setId(VLCore::newGuid());
        widget->setBounds(bounds);
        widget->setResource(resource);
        return widget;
    }

    VLTest::GLTestContext m_gl{true, kWidgetWidth, kWidgetHeight};
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    Camera m_camera;
    RenderParameters m_parameters;
    Transform m_world;
};

}  // namespace

TEST_F(WidgetViewGL, CachedImageIsDecodedInTheFirstFrameAndItsLoadingViewGoesInTheSecond) {
    auto view = std::make_shared<View::ImageView>(m_context);
    ASSERT_TRUE(view->bindWidget(imageWidget(VLCache::kStatusSuccess, true, {20, 10, 60, 40})));
    EXPECT_EQ(view->getSource()->getState(), BaseSource::kPresent);
    EXPECT_EQ(view->getResourceName(), "photo.png");
    EXPECT_EQ(view->getResourcePath(), m_dir.file(std::string(kWidgetMd5) + ".png"));

    frame(*view);
    EXPECT_EQ(view->getSource()->getState(), BaseSource::kReady);
    ASSERT_TRUE(view->getImageElement());
    EXPECT_TRUE(view->getLoadingView()) << "shown until the next frame";
    frame(*view);
    EXPECT_FALSE(view->getLoadingView());
    expectPixel(50, 30, 220, 30, 30, "the picture at the widget's place, no white over it");
    expectPixel(10, 5, 0, 0, 0, "outside the widget");

    view->setBounds(VLCore::Rect(0, 0, 40, 20));
    EXPECT_EQ(view->getImageElement()->getBounds().width(), 40);
}

TEST_F(WidgetViewGL, FailedResourceShowsTheFailurePictureAtOnce) {
    addTexture("imageFail.png", 0, 0, static_cast<char>(255));
    auto view = std::make_shared<View::ImageView>(m_context);
    ASSERT_TRUE(view->bindWidget(imageWidget(VLCache::kStatusFail, false, {0, 0, 200, 100})));
    const auto animation = view->getLoadingView()->getAnimationView();
    EXPECT_EQ(animation->getState(), View::LoadingAnimationView::kFailed) << "right after binding";
    frame(*view);
    frame(*view);
    expectPixel(100, 50, 0, 0, 255, "the failure picture, centred over the widget");
    EXPECT_FALSE(view->getImageElement());
}

TEST_F(WidgetViewGL, LoadingViewCentresItsAnimationOnTranslucentWhiteAndCyclesItsFrames) {
    for (int i = 1; i <= 5; ++i)
        addTexture(std::to_string(i) + ".png", static_cast<char>(255), 0, 0);
    addTexture("imageFail.png", 0, 0, static_cast<char>(255));
    int64_t ticks = 0;
    auto loading = std::make_shared<View::LoadingView>(m_context, [&ticks] { return ticks; });
    loading->setBounds(VLCore::Rect(0, 0, kWidgetWidth, kWidgetHeight));
    const auto animationView = loading->getAnimationView();
    const VLCore::Rect& centred = animationView->getBounds();
    EXPECT_EQ(centred.x(), 68);
    EXPECT_EQ(centred.y(), 18);
    EXPECT_EQ(centred.width(), 64);
    frame(*loading);
    frame(*loading);
    expectPixel(100, 50, 255, 0, 0, "the animation");
    expectPixel(20, 50, 204, 204, 204, "white at 0.8 over black");

    const auto animation = animationView->getAnimation();
    const struct {
        int milliseconds, index;
    } steps[] = {{0, 0}, {79, 0}, {80, 1}, {399, 4}, {400, 0}, {720, 4}};
    for (const auto& s : steps) {
        ticks = s.milliseconds * VLCore::kTicksPerMillisecond;
        EXPECT_EQ(animation->currentFrameIndex(), s.index) << s.milliseconds << " ms";
    }

    loading->setState(View::LoadingAnimationView::kLoading);
    EXPECT_FALSE(animationView->getFailure()) << "0 on a new view changes nothing";
    loading->setState(View::LoadingAnimationView::kFailed);
    EXPECT_EQ(centred.width(), 504);
    EXPECT_EQ(centred.height(), 312);
    EXPECT_EQ(centred.x(), 100 - 252) << "re-centred";
    frame(*loading);
    frame(*loading);
    expectPixel(100, 50, 0, 0, 255, "the failure picture in place of the animation");
    loading->setState(View::LoadingAnimationView::kDone);
    frame(*loading);
    expectPixel(100, 50, 204, 204, 204, "only the panel");
}

TEST_F(WidgetViewGL, VideoDrawsNothingBeforeAFrameThenTheFramePushedFromAnotherThreadConcurrency) {
    auto widget = std::make_shared<VLCore::DataModel::LiveVideoWidget>();
    widget->setId(VLCore::newGuid());
    widget->setBounds(VLCore::Rect(0, 0, kWidgetWidth, kWidgetHeight));
    widget->setStreamSize(8, 8);
    auto view = std::make_shared<View::VideoView>(m_context);
    ASSERT_TRUE(view->bindWidget(widget));
    frame(*view);
    frame(*view);
    expectPixel(100, 50, 0, 0, 0, "neither green nor a picture before the first frame");

    // Pure red in BT.601 limited range.
    std::vector<unsigned char> y(64, 81), u(16, 90), v(16, 240);
    Media::FrameData picture;
    picture.yPlane = y.data();
    picture.uPlane = u.data();
    picture.vPlane = v.data();
    picture.width = picture.height = 8;
    const auto hub = VLCore::getChannelBoard()->getVideoHub();
    // Pictures keep coming while the render thread draws.
    std::thread decoder([&] {
        for (int i = 0; i < 20; ++i) hub->pushFrame(view->getVideoId(), picture);
    });
    for (int i = 0; i < 20; ++i) frame(*view);
    decoder.join();
    frame(*view);
    frame(*view);
    const auto p = m_gl.pixel(100, 50);
    EXPECT_GT(p[0], 200) << "the frame's red";
    EXPECT_LT(p[1], 40) << "not the green background";
    EXPECT_LT(p[2], 40);
}
