/*
 * Runs a producer thread that pushes pictures through the video interface against the GL thread,
 * which draws the newest frame and reads pixels back. Each picture has a single grey, so a frame
 * mixed from two pictures shows up as a corner that differs from the centre. The hub finds the
 * source by the name "camera", so it is registered before the producer starts and removed only
 * after the producer has been joined.
 */
#include "core/hub/channel_board.h"
#include "core/hub/video_hub.h"
#include "core/rect.h"
#include "io/velorin_video_interface.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/gl_video_element.h"
#include "render/media/video_source.h"
#include "support/engine_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace VLRender;

namespace {

// Pictures reach the source as the application sends them: through the video facade and the
// board's video hub.
class VideoSourceConcurrency : public VLTest::GLRenderFixture {
protected:
    void SetUp() override {
        GLRenderFixture::SetUp();
        ASSERT_TRUE(VLTest::initEngine(m_dir, R"({"default":{"DebugLevel":2}})"));
    }

    VLTest::TempDir m_dir;
};

// Grey pictures (U and V at 128 show Y as grey) of changing sizes.
constexpr unsigned char kGreys[] = {40, 120, 200};
// Four sizes against three greys pair up differently for twelve pictures: number 3 is 64 x 48 in
// grey 40, number 4 is 16 x 16 in grey 120.
constexpr int kSizes[][2] = {{16, 16}, {32, 24}, {8, 8}, {64, 48}};

}  // namespace

TEST_F(VideoSourceConcurrency, PicturesPushedWhileTheGLThreadDrawsArriveWhole) {
    start(Context::kOpenGLES2);
    auto source = std::make_shared<Media::VideoSource>();
    const auto hub = VLCore::getChannelBoard()->getVideoHub();
    hub->registerVideo("camera", source);
    GL::GLVideoElement video(m_context);
    video.setBounds(VLCore::Rect(0, 0, 100, 100));

    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::vector<unsigned char> y, uv;
        for (int i = 0; !done; ++i) {
            const int width = kSizes[i % 4][0], height = kSizes[i % 4][1];
            y.assign(width * height, kGreys[i % 3]);
            // Each chroma plane has a quarter of the luma samples: 32 x 24 gives 768 bytes of Y
            // and 192 each of U and V. Both are 128 throughout, so one buffer serves for the two.
            uv.assign(width * height / 4, 128);
            // The buffers are refilled on the next turn, so the picture must be taken over before
            // this call returns.
            VLIO::VelorinVideoInterface::pushVideoFrame("camera", y.data(), uv.data(), uv.data(),
                                                        width, height, 0, false);
        }
    });

    int drawn = 0;
    // Bounded, in case no picture ever arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int frame = 0; drawn < 200 && std::chrono::steady_clock::now() < deadline; ++frame) {
        service().runPendingMissions();
        const auto current = source->getFrame();
        // Until the first picture arrives there is nothing to draw; such turns do not count
        // towards the 200.
        if (!current) {
            std::this_thread::yield();
            continue;
        }
        video.setFrame(current);
        video.render(m_world);
        ++drawn;
        // One picture is one grey: every corner and the centre agree.
        const auto centre = m_gl.pixel(50, 50);
        for (const auto& [x, y] : {std::pair{2, 2}, {97, 2}, {2, 97}, {97, 97}}) {
            const auto p = m_gl.pixel(x, y);
            ASSERT_LE(std::abs(p[0] - centre[0]), 2)
                << "frame " << frame << " at " << x << "," << y;
        }
    }
    // The producer loops until it sees this flag, so it must be set before the join or the join
    // would never return.
    done = true;
    producer.join();
    EXPECT_EQ(drawn, 200);
    hub->removeVideo("camera", source.get());
    source->close();
    service().runPendingMissions();
}
