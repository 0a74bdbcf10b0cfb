/*
 * Times a repaint of a nine-person video window, and separately the upload of the same pictures
 * without any drawing, so that the two can be set against each other. Both runs take their
 * pictures from buffers filled beforehand and work in an offscreen GL context. Each timed
 * iteration ends by waiting for GL to finish, so the work it queued is counted in it.
 */
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/media/frame_data.h"
#include "render/media/gl_yuv_frame.h"
#include "render/media/video_source.h"
#include "render/scene/conference_screen.h"
#include "render/scene/video_list_scene.h"
#include "render/view/avatar_video_view.h"
#include "support/gl_test_context.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kPeople = 9;
constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 480;

// Two I420 pictures of every participant, alternated so that each frame brings new content.
struct Pictures {
    // Each picture is one flat value in all three planes, from 16 for the first to 220 for the
    // eighteenth. The pictures point into the buffers of planes: growing the outer vector moves
    // the inner ones without moving their bytes, so earlier pointers hold. A copy of this struct
    // would still point into the original's buffers.
    Pictures() {
        for (int i = 0; i < 2 * kPeople; ++i) {
            planes.emplace_back(kVideoWidth * kVideoHeight * 3 / 2,
                                static_cast<unsigned char>(16 + 12 * i));
            const unsigned char* y = planes.back().data();
            VLRender::Media::FrameData picture;
            picture.yPlane = y;
            picture.uPlane = y + kVideoWidth * kVideoHeight;
            // The planes lie end to end: 307200 bytes of Y, then 76800 of U, so V starts at byte
            // 384000 of 460800.
            picture.vPlane = picture.uPlane + kVideoWidth * kVideoHeight / 4;
            picture.width = kVideoWidth;
            picture.height = kVideoHeight;
            data.push_back(picture);
        }
    }
    // A person's two pictures are neighbours: person 3 at frame 5 gets data[7], at frame 6
    // data[6].
    const VLRender::Media::FrameData& of(int person, int frame) const {
        return data[2 * person + frame % 2];
    }

    std::vector<std::vector<unsigned char>> planes;
    std::vector<VLRender::Media::FrameData> data;
};

// Members are built in order, so gl exists before the body sets up the render service, and it is
// destroyed after context.
struct GLSurface {
    VLTest::GLTestContext gl{true, kScreenWidth, kScreenHeight};
    std::shared_ptr<VLRender::Context> context = std::make_shared<VLRender::Context>();

    GLSurface() {
        context->init(VLRender::Context::kOpenGLES2);
        service().init();
    }
    // Needs the context to hold a GL render service, as after the init above; with another kind
    // the cast gives null.
    VLRender::GL::GLRenderService& service() {
        return *std::dynamic_pointer_cast<VLRender::GL::GLRenderService>(
            context->getRenderService());
    }
    void finish() { gl.context().functions()->glFinish(); }
};

// One repaint of the conference window: nine participants, each with a new picture pushed since
// the last frame, uploaded and drawn (new_pictures:0 draws the pictures already uploaded, which
// leaves the drawing alone).
void BM_ConferenceFrameOfNineNewPictures(benchmark::State& state) {
    GLSurface surface;
    const Pictures pictures;
    VLRender::ConferenceScreen screen(0, "video");
    screen.setContext(surface.context);
    screen.resize(kScreenWidth, kScreenHeight);
    const auto scene = screen.getVideoListScene();
    std::vector<std::shared_ptr<VLRender::Media::VideoSource>> sources;
    for (int i = 0; i < kPeople; ++i) {
        scene->addVideo(std::to_string(i), kVideoWidth, kVideoHeight);
        sources.push_back(scene->findVideo(std::to_string(i))->getVideoSource());
    }
    int frame = 0;
    // Two rounds take each source through both of its pictures. frame is then 2, so the timed loop
    // goes on with the first picture and every push differs from the one before.
    for (int warm = 0; warm < 2; ++warm, ++frame) {  // makes the textures and buffers
        for (int i = 0; i < kPeople; ++i) sources[i]->pushFrame(pictures.of(i, frame));
        screen.render();
    }
    const bool newPictures = state.range(0) != 0;
    for (auto _ : state) {
        if (newPictures)
            for (int i = 0; i < kPeople; ++i) sources[i]->pushFrame(pictures.of(i, frame));
        screen.render();
        surface.finish();
        ++frame;
    }
    state.counters["pictures"] = kPeople;
    screen.resize(kScreenWidth, kScreenHeight);
    // Run while the surface, and with it the GL context, is still alive.
    surface.service().runPendingMissions();
}
BENCHMARK(BM_ConferenceFrameOfNineNewPictures)
    ->ArgName("new_pictures")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// The floor under that frame: the same nine pictures copied into frames and uploaded, nothing
// drawn.
void BM_UploadNinePictures(benchmark::State& state) {
    GLSurface surface;
    const Pictures pictures;
    std::vector<std::shared_ptr<VLRender::Media::GLYUVFrame>> frames;
    for (int i = 0; i < kPeople; ++i) {
        frames.push_back(std::make_shared<VLRender::Media::GLYUVFrame>());
        frames.back()->setSize(kVideoWidth, kVideoHeight, VLRender::Media::Frame::kI420);
    }
    int frame = 0;
    // No warm round comes before this loop, so any setup on first use falls into the first
    // iteration.
    for (auto _ : state) {
        for (int i = 0; i < kPeople; ++i) {
            frames[i]->setFrameData(pictures.of(i, frame));
            frames[i]->prepare();
        }
        surface.finish();
        ++frame;
    }
    state.counters["pictures"] = kPeople;
    for (auto& f : frames) f->release();
}
BENCHMARK(BM_UploadNinePictures)->Unit(benchmark::kMillisecond);

}  // namespace
