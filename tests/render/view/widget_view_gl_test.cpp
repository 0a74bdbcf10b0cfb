/*
 * Draws image, loading and video views into a 200 x 100 off-screen GL target and checks both their
 * state and the pixels read back. The fixture builds a context, camera and world transform, and
 * its frame helper plays the part of one screen refresh, which also starts a new frame in the
 * picture budget. Image tests write a PNG into the cache folder, bind a widget to it and follow
 * the source from present through decoding to ready. As decoding runs beside the drawing, tests
 * repeat frames until a state is reached instead of expecting it after a fixed number. Budget
 * tests lower the shared limit and watch which pictures give up their bytes.
 */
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
#include "render/media/picture_budget.h"
#include "render/render_parameters.h"
#include "render/transform.h"
#include "render/view/base_view.h"
#include "render/view/image_view.h"
#include "render/view/loading_view.h"
#include "render/view/shown_picture.h"
#include "render/view/video_view.h"
#include "support/engine_fixture.h"
#include "support/eventually.h"
#include "support/gl_test_context.h"
#include "support/image_writer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <thread>
#include <vector>

using namespace VLRender;
using VLRender::Media::BaseSource;

namespace {

constexpr int kWidgetWidth = 200;
constexpr int kWidgetHeight = 100;
// Names the cached file as well: imageWidget writes md5 + ".png", and the view is expected to
// resolve its resource path to that same name.
constexpr const char* kWidgetMd5 = "0123456789abcdef0123456789abcdef";
constexpr int kWidgetPngRgb = 2;  // PNG_COLOR_TYPE_RGB

// Widget views drawn into the test FBO, one board unit per pixel, with the engine's cache
// folder as the test's.
class WidgetViewGL : public VLTest::EngineFixture {
protected:
    // The order matters: the GL context must be valid before the render context is initialised,
    // and service() has nothing to return until that is done. The transform, parameters and camera
    // are linked by pointer, so they are kept as members that live equally long.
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
    // The resource service is a process-wide instance, so entries added by imageWidget would
    // otherwise still be there in the next test.
    void TearDown() override { VLCache::ResourceService::instance().clear(); }

    // Usable only after m_context->init in SetUp, because the result of the cast is dereferenced
    // directly.
    GL::GLRenderService& service() {
        return *std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService());
    }
    // A frame of the board's screen that draws the elements.
    void frame(std::initializer_list<UIElement*> elements) {
        // The budget has to learn of the new frame before the elements draw, since that is how it
        // tells pictures shown now from those shown earlier. Clearing to opaque black gives the
        // blending tests a known background.
        m_context->getPictureBudget().beginFrame();
        service().clear(Color(0, 0, 0, 255));
        service().enableBlending();
        for (const auto element : elements) element->render(m_world);
        service().disableBlending();
    }
    void frame(UIElement& element) { frame({&element}); }
    // Draws frames until the view's source is in that state; false when it never comes.
    bool drawUntil(View::ImageView& view, int state) {
        // Each attempt draws before it looks at the state. Waiting without drawing would not do: a
        // decoded picture that has been delivered leaves the source at kDecoding until its view is
        // drawn.
        return VLTest::eventually([&] {
            frame(view);
            return view.getSource()->getState() == state;
        });
    }
    // Allows a difference of 4 per channel for blending and sampling, and leaves alpha unchecked.
    void expectPixel(int x, int y, int r, int g, int b, const char* what) {
        const auto p = m_gl.pixel(x, y);
        EXPECT_NEAR(p[0], r, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 4) << what << " at " << x << "," << y;
    }
    // A 2x2 texture of one opaque colour under the name, as the sprite sheet registers them.
    void addTexture(const std::string& name, char r, char g, char b) {
        // The buffer holds four pixels of four bytes, so pixel i starts at byte 4 * i. The
        // channels are passed as char, which is why callers cast 255.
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
    // An image widget at the rectangle for a picture on the file server, cached when asked (a
    // red picture of that size, by default 4 x 4).
    std::shared_ptr<VLCore::DataModel::ImageWidget> imageWidget(int status, bool cached,
                                                                const VLCore::Rect& bounds,
                                                                const std::string& md5 = kWidgetMd5,
                                                                int width = 4, int height = 4) {
        // Every resource gets a fresh id, so two widgets stay distinct resources even when they
        // share an md5.
        auto resource = std::make_shared<VLCache::ResourceInfo>(
            VLCore::newGuid().str(), "photo.png", "photo.png", md5, false);
        resource->setStatus(status);
        VLCache::ResourceService::instance().addResource(resource);
        // The file is written before the widget exists, so that binding a view later already finds
        // it. Each pixel adds three bytes, so the default 4 x 4 picture has 48. Without the file
        // only the status describes the resource, as the failure test needs.
        if (cached) {
            VLTest::PngPicture picture;
            picture.width = width;
            picture.height = height;
            picture.colorType = kWidgetPngRgb;
            for (int i = 0; i < width * height; ++i)
                picture.rows.insert(picture.rows.end(), {220, 30, 30});
            VLTest::writePng(m_dir.file(md5 + ".png"), picture);
        }
        auto widget = std::make_shared<VLCore::DataModel::ImageWidget>();
        widget->setId(VLCore::newGuid());
        widget->setBounds(bounds);
        widget->setResource(resource);
        return widget;
    }

    // Declared first and therefore destroyed last among these members, so the GL context still
    // exists while m_context is torn down.
    VLTest::GLTestContext m_gl{true, kWidgetWidth, kWidgetHeight};
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    Camera m_camera;
    RenderParameters m_parameters;
    Transform m_world;
};

}  // namespace

// Follows one picture through its whole path: present as a file, decoding after the first frame,
// ready some frames later, and the loading view gone one frame after that.
TEST_F(WidgetViewGL, CachedImageIsDecodedOffTheDrawingThreadAndShownOnceItCame) {
    auto view = std::make_shared<View::ImageView>(m_context);
    ASSERT_TRUE(view->bindWidget(imageWidget(VLCache::kStatusSuccess, true, {20, 10, 60, 40})));
    // Binding alone decodes nothing; kPresent means that the file is there but no pixels are held.
    EXPECT_EQ(view->getSource()->getState(), BaseSource::kPresent);
    EXPECT_EQ(view->getResourceName(), "photo.png");
    EXPECT_EQ(view->getResourcePath(), m_dir.file(std::string(kWidgetMd5) + ".png"));

    // The first frame only asks for the picture.
    frame(*view);
    EXPECT_EQ(view->getSource()->getState(), BaseSource::kDecoding);
    EXPECT_FALSE(view->getImageElement());
    EXPECT_TRUE(view->getLoadingView());
    // Stops right after the frame in which the source became ready. The image element exists by
    // then, while the loading view is dropped by the following frame, hence the extra frame before
    // the pixels are read.
    ASSERT_TRUE(drawUntil(*view, BaseSource::kReady));
    ASSERT_TRUE(view->getImageElement());
    EXPECT_TRUE(view->getLoadingView()) << "shown until the next frame";
    frame(*view);
    EXPECT_FALSE(view->getLoadingView());
    // The widget covers x 20 to 80 and y 10 to 50, so (50, 30) lies inside it and (10, 5) outside.
    // A loading panel left on top would lighten the red.
    expectPixel(50, 30, 220, 30, 30, "the picture at the widget's place, no white over it");
    expectPixel(10, 5, 0, 0, 0, "outside the widget");

    // New bounds must reach the image element that already exists, without a rebind or another
    // frame.
    view->setBounds(VLCore::Rect(0, 0, 40, 20));
    EXPECT_EQ(view->getImageElement()->getBounds().width(), 40);
}

// Pictures are held at most at the size of the board's screen (the board's, 2048 x 1280, without
// one), and all of them together under the budget: the least recently shown goes back to its file
// and is decoded again when drawn again. A view that goes while its picture is decoded leaves
// nothing behind.
TEST_F(WidgetViewGL, PicturesAreHeldAtTheScreensSizeUnderTheBudget) {
    // Gives each picture its own md5 and so its own file; the size is that of the PNG, while the
    // widget always covers the whole target.
    const auto view = [&](const std::string& md5, int width = 4, int height = 4) {
        auto made = std::make_shared<View::ImageView>(m_context);
        EXPECT_TRUE(made->bindWidget(
            imageWidget(VLCache::kStatusSuccess, true, {0, 0, 200, 100}, md5, width, height)));
        return made;
    };
    // The expected sizes are whole fractions of the original. 6000 / 2048 is about 2.9, so a third
    // is taken: 2000 x 10. For the tall picture 3000 / 1280 is about 2.3, again a third: 1000
    // high.
    const auto wide = view("00000000000000000000000000000001", 6000, 30);
    ASSERT_TRUE(drawUntil(*wide, BaseSource::kReady));
    EXPECT_EQ(wide->getSource()->getFrame()->getWidth(), 2000);
    EXPECT_EQ(wide->getSource()->getFrame()->getHeight(), 10);
    const auto tall = view("00000000000000000000000000000002", 30, 3000);
    ASSERT_TRUE(drawUntil(*tall, BaseSource::kReady));
    EXPECT_EQ(tall->getSource()->getFrame()->getHeight(), 1000);
    // On a screen of 600 x 400 a tenth is enough; grown to 1200 x 800 the screen shows the
    // smaller picture until the larger one came.
    const auto board = VLCore::getChannelBoard();
    ASSERT_TRUE(board->createMainScreen(0, "PRIMARY", 600, 400, nullptr));
    const auto onScreen = view("00000000000000000000000000000007", 6000, 30);
    ASSERT_TRUE(drawUntil(*onScreen, BaseSource::kReady));
    EXPECT_EQ(onScreen->getSource()->getFrame()->getWidth(), 600);
    // Growing the screen makes the held picture too small. The next frame asks for a new decode,
    // yet the 600 wide frame must stay available meanwhile, or the widget would fall back to the
    // loading view. At 1200 a fifth of 6000 is enough.
    board->resizeScreen("PRIMARY", 1200, 800);
    frame(*onScreen);
    EXPECT_EQ(onScreen->getSource()->getState(), BaseSource::kDecoding);
    EXPECT_EQ(onScreen->getSource()->getFrame()->getWidth(), 600);
    ASSERT_TRUE(drawUntil(*onScreen, BaseSource::kReady));
    EXPECT_EQ(onScreen->getSource()->getFrame()->getWidth(), 1200);
    // Without the screen the box returns to the board's size; the board is shared, so the screen
    // must not outlast the test either.
    board->releaseScreen("PRIMARY");

    auto& budget = m_context->getPictureBudget();
    // 4 x 4 pixels of four bytes are 64 bytes, so the limit of 128 holds exactly two small
    // pictures.
    constexpr size_t kSmallPicture = 4 * 4 * 4;
    budget.setLimit(2 * kSmallPicture);
    auto gone = view("00000000000000000000000000000003");
    frame(*gone);
    EXPECT_EQ(gone->getSource()->getState(), BaseSource::kDecoding);
    // Destroys the view while its decode is under way. Had that picture been counted after all,
    // the exact byte total checked below would be exceeded.
    gone.reset();
    const auto a = view("00000000000000000000000000000004");
    const auto b = view("00000000000000000000000000000005");
    const auto c = view("00000000000000000000000000000006");
    // Drawn to readiness in the order a, b, c, which makes a the least recently shown of the three
    // when c needs room. The large pictures from before are older still and go as well.
    for (const auto& shown : {a, b, c}) ASSERT_TRUE(drawUntil(*shown, BaseSource::kReady));
    EXPECT_EQ(wide->getSource()->getState(), BaseSource::kPresent);
    EXPECT_EQ(onScreen->getSource()->getState(), BaseSource::kPresent);
    EXPECT_EQ(a->getSource()->getState(), BaseSource::kPresent);
    EXPECT_EQ(a->getSource()->getPictureBytes(), 0u);
    EXPECT_EQ(budget.heldBytes(), 2 * kSmallPicture);

    // Drawn again, the dropped picture shows the loading view until it came again.
    frame(*a);
    EXPECT_TRUE(a->getLoadingView());
    // Bringing a back pushes out b, now the one shown longest ago, while c stays. The total is
    // again exactly two pictures.
    ASSERT_TRUE(drawUntil(*a, BaseSource::kReady));
    frame(*a);
    expectPixel(100, 50, 220, 30, 30, "the picture decoded again");
    EXPECT_EQ(b->getSource()->getState(), BaseSource::kPresent);
    EXPECT_EQ(c->getSource()->getState(), BaseSource::kReady);
    EXPECT_EQ(budget.heldBytes(), 2 * kSmallPicture);
}

// More pictures on one screen than the budget holds at the screen's size do not evict each other
// (each frame would decode them again): each is decoded smaller, so that all fit together.
TEST_F(WidgetViewGL, PicturesOfOneScreenOverTheBudgetAreDecodedSmallerAndStay) {
    auto& budget = m_context->getPictureBudget();
    // A whole picture takes 40000 bytes and the limit is 100000, so two of the four fit at full
    // size but not all. At half size, 50 x 50, each takes 10000 and the four together 40000.
    constexpr size_t kWholePicture = 100 * 100 * 4;
    budget.setLimit(5 * kWholePicture / 2);
    std::vector<std::shared_ptr<View::ImageView>> views;
    for (const char* md5 :
         {"00000000000000000000000000000011", "00000000000000000000000000000012",
          "00000000000000000000000000000013", "00000000000000000000000000000014"}) {
        views.push_back(std::make_shared<View::ImageView>(m_context));
        ASSERT_TRUE(views.back()->bindWidget(
            imageWidget(VLCache::kStatusSuccess, true, {0, 0, 200, 100}, md5, 100, 100)));
    }
    // All four must be drawn within one frame; drawn in separate frames they would count as shown
    // at different times, and the older ones could simply be evicted.
    const auto screen = [&] {
        frame({views[0].get(), views[1].get(), views[2].get(), views[3].get()});
    };
    // Being ready is not enough, as a picture may first arrive at a size that no longer suits the
    // others. It is settled once its frame also lies within the box the budget currently grants
    // for this screen.
    const auto allSettled = [&] {
        for (const auto& view : views) {
            const auto source = view->getSource();
            if (source->getState() != BaseSource::kReady) return false;
            const auto fitted = budget.fitBox(View::screenPictureBox());
            if (source->getFrame()->getWidth() > fitted.first ||
                source->getFrame()->getHeight() > fitted.second)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(VLTest::eventually([&] {
        screen();
        return allSettled();
    })) << budget.heldBytes();
    // A quick second decode could pass unseen between two frames that both find kReady. Comparing
    // the box each picture was decoded for reveals it if the size asked for has changed.
    std::vector<std::pair<int, int>> decodedFor;
    for (const auto& view : views) decodedFor.push_back(view->getSource()->getDecodeBox());
    for (int i = 0; i < 20; ++i) {
        screen();
        for (size_t v = 0; v < views.size(); ++v) {
            const auto source = views[v]->getSource();
            EXPECT_EQ(source->getState(), BaseSource::kReady) << "frame " << i;
            EXPECT_EQ(source->getDecodeBox(), decodedFor[v]) << "not decoded again, frame " << i;
            EXPECT_LE(source->getFrame()->getWidth(), 50) << "frame " << i;
        }
        EXPECT_LE(budget.heldBytes(), budget.getLimit()) << "frame " << i;
    }
    expectPixel(100, 50, 220, 30, 30, "the pictures, smaller");
}

// A picture delivered to a view not drawn since counts in the budget at once, and goes when the
// budget is exceeded, to be decoded again when the view is drawn again.
TEST_F(WidgetViewGL, APictureDeliveredToAViewNotDrawnAgainIsHeldUnderTheBudget) {
    auto& budget = m_context->getPictureBudget();
    constexpr size_t kWholePicture = 100 * 100 * 4;
    const auto hidden = std::make_shared<View::ImageView>(m_context);
    ASSERT_TRUE(hidden->bindWidget(imageWidget(VLCache::kStatusSuccess, true, {0, 0, 200, 100},
                                               "00000000000000000000000000000021", 100, 100)));
    // A single frame starts the decode; from here until the limit is lowered the view is not
    // drawn, so the picture arrives with nobody to show it.
    frame(*hidden);
    ASSERT_EQ(hidden->getSource()->getState(), BaseSource::kDecoding);
    ASSERT_TRUE(VLTest::eventually([&] { return budget.heldBytes() == kWholePicture; }))
        << budget.heldBytes();

    // Frames without it: within the budget it stays, over it it goes.
    const auto empty = std::make_shared<View::BaseView>(m_context);
    for (int i = 0; i < 3; ++i) frame(*empty);
    EXPECT_EQ(hidden->getSource()->getState(), BaseSource::kDecoding);
    // The limit drops to 20000 bytes against 40000 held. The next frame must free the picture and
    // put the source back to kPresent, from which a later draw can decode it again. Half size
    // would take 10000 and fit.
    budget.setLimit(kWholePicture / 2);
    frame(*empty);
    EXPECT_EQ(hidden->getSource()->getState(), BaseSource::kPresent);
    EXPECT_TRUE(VLTest::eventually([&] { return budget.heldBytes() == 0; })) << budget.heldBytes();

    ASSERT_TRUE(drawUntil(*hidden, BaseSource::kReady));
    frame(*hidden);
    expectPixel(100, 50, 220, 30, 30, "the picture decoded again, smaller");
    EXPECT_LE(budget.heldBytes(), budget.getLimit());
}

// With a failed status and no cached file there is nothing to wait for: the loading view must
// already be in its failed state when bindWidget returns, before any frame is drawn.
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
    // The clock is handed in and captured by reference, so the test sets the time itself and the
    // frame index does not depend on how fast it runs.
    int64_t ticks = 0;
    auto loading = std::make_shared<View::LoadingView>(m_context, [&ticks] { return ticks; });
    loading->setBounds(VLCore::Rect(0, 0, kWidgetWidth, kWidgetHeight));
    const auto animationView = loading->getAnimationView();
    // Kept as a reference, so the checks after setState read the new bounds through it. The first
    // position is (200 - 64) / 2 = 68 and (100 - 64) / 2 = 18.
    const VLCore::Rect& centred = animationView->getBounds();
    EXPECT_EQ(centred.x(), 68);
    EXPECT_EQ(centred.y(), 18);
    EXPECT_EQ(centred.width(), 64);
    frame(*loading);
    frame(*loading);
    expectPixel(100, 50, 255, 0, 0, "the animation");
    // This point lies left of the animation, which covers x 68 to 132, so just the panel shows:
    // 0.8 * 255 = 204 over the black background.
    expectPixel(20, 50, 204, 204, 204, "white at 0.8 over black");

    const auto animation = animationView->getAnimation();
    // Five pictures of 80 ms each make a cycle of 400 ms. At 79 ms the first still shows and at 80
    // the second; 400 starts over, and 720 is 320 ms into the second cycle, 320 / 80 = index 4.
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
    // The failure picture is larger than the view, so centring gives a negative origin: (200 -
    // 504) / 2 = -152.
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
    // Holds bare pointers into the three vectors, which must therefore outlive every push; joining
    // the decoder thread before the test ends ensures that.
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
    // Drawing overlaps with the pushes on purpose. What these frames show depends on timing, so no
    // pixel is checked until the thread has been joined and two more frames were drawn.
    for (int i = 0; i < 20; ++i) frame(*view);
    decoder.join();
    frame(*view);
    frame(*view);
    const auto p = m_gl.pixel(100, 50);
    // The limits are loose because the colour went through a YUV conversion; they only have to
    // tell red from black, white and green.
    EXPECT_GT(p[0], 200) << "the frame's red";
    EXPECT_LT(p[1], 40) << "not the green background";
    EXPECT_LT(p[2], 40);
}
