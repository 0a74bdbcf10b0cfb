/*
 * Times the drawing of ink in two cases: one long stroke that grows by a sample per frame, and a
 * page of finished strokes redrawn whole. Both build their strokes from the same wave of points
 * and bind them to elements that turn them into vertices. The first case also keeps its own clock
 * around each sample, to show whether the cost rises with the length of the stroke.
 */
#include "core/datamodel/stroke.h"
#include "core/point.h"
#include "render/camera.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/gl_stroke_element.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/model_layer.h"
#include "render/render_parameters.h"
#include "render/view/base_view.h"
#include "support/gl_test_context.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr int kTargetWidth = 1024;
constexpr int kTargetHeight = 768;

// A started ES context drawing into an offscreen buffer, with a camera over it.
struct GLScene {
    // The GL context comes first, as the render service is set up in the constructor and needs it.
    // world is given the address of parameters, and parameters that of camera, so a GLScene has to
    // stay where it was built.
    VLTest::GLTestContext gl{true, kTargetWidth, kTargetHeight};
    std::shared_ptr<VLRender::Context> context = std::make_shared<VLRender::Context>();
    VLRender::Camera camera;
    VLRender::RenderParameters parameters;
    VLRender::Transform world;

    GLScene() {
        context->init(VLRender::Context::kOpenGLES2);
        context->getRenderService()->init();
        camera.setViewport(kTargetWidth, kTargetHeight);
        parameters.setCamera(&camera);
        world.setParameters(&parameters);
    }
};

// A sine wave running right by 0.1 a sample: sample 0 is at x 20 and sample 9999 at about 1019.9,
// just inside the target's width. y stays between 100 and 500, the third value between 0.2 and
// 0.6.
VLCore::Point sample(int i) {
    return VLCore::Point(20.0f + 0.1f * static_cast<float>(i),
                         300.0f + 200.0f * std::sin(0.01f * static_cast<float>(i)),
                         0.4f + 0.2f * std::sin(0.05f * static_cast<float>(i)));
}

std::shared_ptr<VLCore::DataModel::Stroke> newStroke() {
    auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
    VLCore::DataModel::PenStyle style;
    style.setStrokeThickness(4.0f);
    style.setStrokeColor("#ff2040c0");
    stroke->setPenStyle(style);
    return stroke;
}

using Clock = std::chrono::steady_clock;

// A 10,000-sample stroke arriving one sample per frame: each frame tessellates the new sample and
// uploads the vertices it added (upload:0 leaves GL out). The first and the last 100 samples must
// cost the same.
void BM_TessellateStrokeSampleBySample(benchmark::State& state) {
    constexpr int kSamples = 10000;
    constexpr int kWindow = 100;
    GLScene scene;
    const VLRender::Transform noCamera;  // tessellate and upload without drawing the band
    double first = 0, last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto stroke = newStroke();
        auto element = std::make_shared<VLRender::GL::GLStrokeElement>(scene.context);
        element->bindModel(stroke);
        // The loop below calls render in both runs; this one draw with a camera is what sets them
        // apart.
        if (state.range(0)) element->render(scene.world);  // makes the GL buffer
        state.ResumeTiming();
        for (int i = 0; i < kSamples; ++i) {
            const auto start = Clock::now();
            stroke->addPoint(sample(i), i + 1 == kSamples);
            element->render(noCamera);
            const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
            if (i < kWindow) first += spent.count();
            // Covers samples 9900 to 9999. The very last is added with true, so whatever finishing
            // the stroke costs is counted here too.
            if (i >= kSamples - kWindow) last += spent.count();
        }
        benchmark::DoNotOptimize(element->getDrawingModel()->getVertexCount());
        // Outside the per-sample clock: the wait for GL counts in the benchmark's time but not in
        // the first and last windows.
        scene.gl.context().functions()->glFinish();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["first100_us"] = first / runs;
    state.counters["last100_us"] = last / runs;
    // Stays near 1 when a sample costs the same however long the stroke already is.
    state.counters["last_over_first"] = last / first;
}
BENCHMARK(BM_TessellateStrokeSampleBySample)
    ->ArgName("upload")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// One frame of a page holding 1,000 finished strokes of 200 samples each.
void BM_DrawLayerOfFinishedStrokes(benchmark::State& state) {
    constexpr int kStrokes = 1000;
    constexpr int kSamplesPerStroke = 200;
    GLScene scene;
    auto view = std::make_shared<VLRender::View::BaseView>(scene.context);
    for (int s = 0; s < kStrokes; ++s) {
        auto stroke = newStroke();
        for (int i = 0; i < kSamplesPerStroke; ++i) {
            // Every fortieth point of the wave, so 200 samples span x from 20 to 816.
            VLCore::Point p = sample(i * 40);
            // Spreads the strokes over 50 rows 8 apart and 20 columns 40 apart. Stroke 123 is in
            // row 23, column 2, and moves by -16 in y and 80 in x.
            p.setY(p.getY() + static_cast<float>(s % 50) * 8.0f - 200.0f);
            p.setX(p.getX() + static_cast<float>(s / 50) * 40.0f);
            stroke->addPoint(p, i + 1 == kSamplesPerStroke);
        }
        auto element = view->getModelLayer()->createElement(4, scene.context);
        // Bound only once the stroke has all its points, unlike the growing stroke above, which is
        // bound empty.
        element->bindModel(stroke);
        view->getModelLayer()->addElement(element);
    }
    view->render(scene.world);  // makes the buffers
    auto& gl = *scene.gl.context().functions();
    for (auto _ : state) {
        gl.glClear(GL_COLOR_BUFFER_BIT);
        view->render(scene.world);
        // Without this wait an iteration could end with its drawing still queued.
        gl.glFinish();
    }
    state.counters["strokes"] = kStrokes;
}
BENCHMARK(BM_DrawLayerOfFinishedStrokes)->Unit(benchmark::kMillisecond);

}  // namespace
