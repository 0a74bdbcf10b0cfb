/*
 * Draws the conference screen into a small test framebuffer and judges it by the pixels read back.
 * The first test gives every participant a picture of one colour, so the colour at a point tells
 * whose cell lies there, before and after a change of the main participant and a resize. The
 * second lets two threads add, remove and feed participants while the test's own thread draws.
 * Pictures go in through a participant's view and its video source, and show at a later render.
 */
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/media/frame_data.h"
#include "render/media/video_source.h"
#include "render/scene/conference_screen.h"
#include "render/scene/video_list_scene.h"
#include "render/view/avatar_video_view.h"
#include "render/view/video_list_view.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace VLRender;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kVideoWidth = 64;
constexpr int kVideoHeight = 48;

struct Yuv {
    unsigned char y, u, v;
};

// The YUV program's full-range conversion.
std::array<int, 3> rgbOf(const Yuv& c) {
    const auto clamp = [](double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); };
    // For Y 76, U 85, V 255, u is -43 and v is 127. Red is 76 + 178.05, which rounds to 254; green
    // is 76 + 14.79 - 90.68, which rounds to 0; blue is 76 - 76.2, just below zero, and ends at 0.
    const double u = c.u - 128.0, v = c.v - 128.0;
    return {clamp(c.y + 1.402 * v), clamp(c.y - 0.344 * u - 0.714 * v), clamp(c.y + 1.772 * u)};
}

// One plain-coloured I420 picture, its planes kept alive with it.
struct Picture {
    // At 64 x 48 that is 3072 bytes of Y and 768 each of U and V. The data points into this
    // object's vectors, so it is good only while the object lives.
    explicit Picture(const Yuv& colour)
        : y(kVideoWidth * kVideoHeight, colour.y),
          u(kVideoWidth * kVideoHeight / 4, colour.u),
          v(kVideoWidth * kVideoHeight / 4, colour.v) {
        data.yPlane = y.data();
        data.uPlane = u.data();
        data.vPlane = v.data();
        data.width = kVideoWidth;
        data.height = kVideoHeight;
    }
    std::vector<unsigned char> y, u, v;
    Media::FrameData data;
};

// The conference screen drawing into the test FBO, as the conference window's repaint does.
class ConferenceScreenGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())->init();
        m_screen.setContext(m_context);
        ASSERT_TRUE(m_screen.resize(kWidth, kHeight));
    }
    void TearDown() override {
        m_screen.resize(kWidth, kHeight);  // drops the participants
        // Whatever is still queued for the GL thread runs here, while the GL context is still
        // there.
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())
            ->runPendingMissions();
    }

    // Each channel may be off by up to 4 levels.
    void expectColour(int x, int y, const std::array<int, 3>& rgb, const char* what) {
        const auto p = m_gl.pixel(x, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], rgb[c], 4) << what << " at " << x << "," << y;
    }
    // The first frame makes the GL buffers, the second draws with them.
    void drawTwice() {
        ASSERT_TRUE(m_screen.render());
        ASSERT_TRUE(m_screen.render());
    }

    // Declared first, so the GL context is made before the render context and the screen and
    // destroyed after both.
    VLTest::GLTestContext m_gl{true, kWidth, kHeight};
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    ConferenceScreen m_screen{0, "video"};
};

// The background expected wherever no video covers the screen.
const std::array<int, 3> kGrey = {235, 235, 235};

}  // namespace

TEST_F(ConferenceScreenGL, EachParticipantsPictureShowsInItsCell) {
    drawTwice();
    expectColour(160, 90, kGrey, "empty list");

    const Yuv colours[] = {{76, 85, 255}, {150, 44, 21}, {29, 255, 107}, {180, 128, 128}};
    const char* users[] = {"a", "b", "c", "d"};
    const auto scene = m_screen.getVideoListScene();
    for (int i = 0; i < 4; ++i) {
        scene->addVideo(users[i], kVideoWidth, kVideoHeight);
        // The Picture is a temporary that dies at the end of this statement, long before the
        // drawing, so pushFrame must have copied the planes when it returns.
        scene->findVideo(users[i])->getVideoSource()->pushFrame(Picture(colours[i]).data);
    }
    drawTwice();
    // Cells of 45: the main area is 135 high, the video 180 x 135 at x 70; the strip of three
    // starts at 92.5, 135 down.
    expectColour(160, 67, rgbOf(colours[0]), "main");
    // A 4:3 video 135 high is 180 wide and spans x 70 to 250, so 60 lies outside it.
    expectColour(60, 67, kGrey, "beside the main video");
    // Three cells of 45 make 135, centred in 320 from 92.5 to 227.5, so their middles are at 115,
    // 160 and 205.
    expectColour(115, 152, rgbOf(colours[1]), "first thumbnail");
    expectColour(160, 152, rgbOf(colours[2]), "second thumbnail");
    expectColour(205, 152, rgbOf(colours[3]), "third thumbnail");
    expectColour(40, 152, kGrey, "left of the strip");

    // The press falls on the third thumbnail, d. It becomes the main one and the strip turns into
    // a, b, c, so the same spot then shows c.
    scene->getVideoListView()->selectVideoAt(205, 152);
    drawTwice();
    expectColour(160, 67, rgbOf(colours[3]), "the pressed one is main");
    expectColour(205, 152, rgbOf(colours[2]), "the strip without it");

    // The size is unchanged, yet the participants are dropped all the same.
    ASSERT_TRUE(m_screen.resize(kWidth, kHeight));
    EXPECT_EQ(m_screen.getVideoListScene()->findVideo("a"), nullptr) << "resize drops everyone";
    drawTwice();
    expectColour(160, 67, kGrey, "after resize");
}

// The conference's threads push pictures and change who takes part while the GUI thread draws,
// chooses the main participant and resizes the window.
TEST_F(ConferenceScreenGL, ConcurrencyPicturesAndLeaversWhileDrawing) {
    constexpr int kPeople = 6;
    std::atomic<bool> done{false};
    // Both threads walk through the same six names, so pictures are pushed to participants who are
    // just joining or leaving.
    const auto user = [](int i) { return "p" + std::to_string(i % kPeople); };

    std::thread members([&] {
        for (int i = 0; !done; ++i) {
            const auto scene = m_screen.getVideoListScene();
            // The resize in the drawing loop can drop everyone between this look-up and the
            // removal, so removeVideo has to cope with a name that is already gone.
            if (scene->findVideo(user(i)))
                scene->removeVideo(user(i));
            else
                scene->addVideo(user(i), kVideoWidth, kVideoHeight);
            std::this_thread::yield();
        }
    });
    std::thread pictures([&] {
        const Picture grey({120, 128, 128});
        // A null view means that the participant is out at the moment, and the turn passes without
        // a push.
        for (int i = 0; !done; ++i)
            if (const auto view = m_screen.getVideoListScene()->findVideo(user(i)))
                view->getVideoSource()->pushFrame(grey.data);
    });

    auto& service = *std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService());
    for (int frame = 0; frame < 300; ++frame) {
        service.runPendingMissions();
        EXPECT_TRUE(m_screen.render());
        // This point lies in the middle of the strip; whom it hits, if anyone, depends on who is
        // in at that moment.
        if (frame % 7 == 0)
            m_screen.getVideoListScene()->getVideoListView()->selectVideoAt(160, 150);
        if (frame % 50 == 0) m_screen.getVideoListScene()->getVideoListView()->releaseAllFrames();
        if (frame == 150) m_screen.resize(kWidth, kHeight);
    }
    // Both threads loop until they see this flag, so it comes before the joins. No colours are
    // checked here, as who is shown depends on timing.
    done = true;
    members.join();
    pictures.join();
}
