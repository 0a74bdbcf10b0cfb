#include "bench_run.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "core/point.h"
#include "ink_board.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "render/camera.h"
#include "render/gl/gl_stroke_element.h"
#include "render/model_layer.h"
#include "render/render_parameters.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/transform.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"

#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

namespace {

using VLIO::VelorinRenderInterface;

constexpr int kWidth = 256;
constexpr int kHeight = 160;
constexpr const char* kScreen = "PRIMARY";
constexpr int kMouse = 4;

// The board through the render facade, as the canvas drives it, drawing into an offscreen
// buffer: an initialised engine, the ES renderer and the main screen showing a page.
struct Board {
    VLTest::TempDir dir;
    VLTest::GLTestContext gl;

    explicit Board(const std::shared_ptr<VLCore::DataModel::Page>& page, int width = kWidth,
                   int height = kHeight)
        : gl(true, width, height) {
        VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})");
        const std::string chain = dir.file("localInputChain.json");
        VLTest::writeFile(chain, R"([{"filterName":"logFilter","FilterContent":)"
                                 R"({"name":"localInputLog","output":"input"}}])");
        VLIO::VelorinService::instance().setConfig("LocalInputChain", chain.c_str());
        VelorinRenderInterface::createRenderer(1);
        VelorinRenderInterface::initializeRenderer();
        auto* hub = VLCore::DataHub::instance();
        hub->createTopic("bench");
        hub->getTopic()->setPage(page);
        VelorinRenderInterface::createScreen(0, kScreen, width, height);
        settle();
    }
    ~Board() {
        VelorinRenderInterface::releaseScreen(kScreen);
        VLCore::DataHub::instance()->closeTopic();
        VelorinRenderInterface::releaseRenderer();
    }
    void settle() {
        for (int frame = 0; frame < 20 && VelorinRenderInterface::render(kScreen); ++frame) {
        }
    }
};

std::shared_ptr<VLCore::DataModel::Page> emptyPage() {
    return VLBench::emptyPage(VLTest::idText(1));
}

std::shared_ptr<VLCore::DataModel::Page> pageOfStrokes(int count) {
    return VLBench::pageOfStrokes(count, VLTest::idText(1));
}

// Sample i of a long serpentine stroke over the board: 2.2 board units apart, so every sample
// adds a point.
VLCore::Point serpentine(int i) {
    constexpr int kPerRow = 800;
    const int row = i / kPerRow;
    const int column = row % 2 ? kPerRow - 1 - i % kPerRow : i % kPerRow;
    return VLCore::Point(100.0f + 2.2f * static_cast<float>(column),
                         100.0f + 10.0f * static_cast<float>(row));
}

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

// The layer where the main screen's page shows the stroke being drawn.
std::shared_ptr<VLRender::ModelLayer> liveInkLayer() {
    return VLCore::getChannelBoard()
        ->getMainScreen()
        ->getPageScene()
        ->getPageView()
        ->getMarkableView()
        ->getLiveLayer();
}

// Sample i of a serpentine stroke of `samples` through the input road, until its vertices are in
// the live layer's GL buffer. No camera: the stroke's element tessellates and uploads, its drawing
// model draws nothing.
void inputSample(int i, int samples, VLRender::ModelLayer& liveLayer) {
    const VLCore::Point p = serpentine(i);
    const int event = i == 0 ? 0 : i + 1 == samples ? 2 : 1;
    VelorinRenderInterface::handleInput(kScreen, kMouse, event, 1, p.getX() / 2048.0f,
                                        p.getY() / 1280.0f, 0.5f, 1000 + i, 0.0);
    liveLayer.render(VLRender::Transform());
}

// Microseconds per sample over the first, the middle and the last 100 moves of a stroke (the end
// sample, which also files the finished stroke for the eraser, is left out): the mean, which
// counts every one-off cost on the way, and the median, the typical sample, which a shared
// machine's odd stall of a few samples leaves where it is.
class SampleWindows {
public:
    static constexpr int kWidth = 100;

    // `first`: the first sample the first window counts.
    explicit SampleWindows(int samples, int first = 0)
        : m_starts{first, samples / 2 - kWidth / 2, samples - 1 - kWidth} {}

    void add(int sample, Micros spent) {
        for (size_t w = 0; w < kWindows; ++w)
            if (sample >= m_starts[w] && sample < m_starts[w] + kWidth)
                m_spent[w].push_back(spent.count());
    }
    void report(benchmark::State& state, const std::string& name) const {
        for (size_t w = 0; w < kWindows; ++w) {
            state.counters[name + kLabels[w]] = mean(w);
            state.counters[name + "_median" + kLabels[w]] = median(w);
        }
        state.counters[name + "_last_over_first"] = mean(2) / mean(0);
    }
    // This side's time over the other's, per window.
    void reportRatio(benchmark::State& state, const SampleWindows& other,
                     const std::string& name) const {
        for (size_t w = 0; w < kWindows; ++w) {
            state.counters[name + kLabels[w]] = mean(w) / other.mean(w);
            state.counters[name + "_median" + kLabels[w]] = median(w) / other.median(w);
        }
    }

private:
    double mean(size_t w) const {
        return std::accumulate(m_spent[w].begin(), m_spent[w].end(), 0.0) /
               static_cast<double>(m_spent[w].size());
    }
    double median(size_t w) const {
        std::vector<double> sorted = m_spent[w];
        const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        return *middle;
    }

    static constexpr size_t kWindows = 3;
    static constexpr const char* kLabels[kWindows] = {"_first100", "_mid100", "_last100"};
    int m_starts[kWindows];
    std::vector<double> m_spent[kWindows];
};

// One input sample of a stroke, per sample at the stroke's start, middle and end:
// - buffer_us: from handleInput until the sample's vertices are in the stroke's GL buffer. That
//   is the step the next render takes first for the live stroke (tessellating the new samples,
//   uploading their vertices), run here just before it so that it is timed apart from drawing.
// - frame_us: that render, drawing the whole frame, until glFinish returns.
// Arguments: samples in the stroke, finished strokes already on the page, whether a frame is
// drawn after every sample (else only the first frames, which make the GL buffer).
// With a software rasteriser on the same cores, each frame costs in proportion to the ink shown
// and evicts the caches the next sample's code and data live in: buffer_us is then set by the
// frame's size. {10000, 0, 0} shows the samples' own cost over the stroke; {400, 1000, 1} puts a
// short stroke over a full page, whose samples cost what the long stroke's last ones do.
void BM_InputSampleToNextFrame(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const bool framePerSample = state.range(2) != 0;
    SampleWindows buffer(samples), frame(samples);
    Board board(pageOfStrokes(static_cast<int>(state.range(1))));
    auto& gl = *board.gl.context().functions();
    const auto liveLayer = liveInkLayer();
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) {
            const auto start = Clock::now();
            inputSample(i, samples, *liveLayer);
            const auto uploaded = Clock::now();
            buffer.add(i, uploaded - start);
            if (!framePerSample && i > 1) continue;
            VelorinRenderInterface::render(kScreen);
            gl.glFinish();
            frame.add(i, Clock::now() - uploaded);
        }
    }
    buffer.report(state, "buffer_us");
    if (framePerSample) frame.report(state, "frame_us");
}
BENCHMARK(BM_InputSampleToNextFrame)
    ->ArgNames({"samples", "strokes", "frames"})
    ->Args({10000, 0, 1})
    ->Args({10000, 0, 0})
    ->Args({400, 1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The board window's canvas.
constexpr int kCanvasWidth = 990;
constexpr int kCanvasHeight = 618;

// One frame of a page of finished strokes on the board window's canvas, drawn until glFinish
// returns: what every repaint costs once the page is full. Compare each page with the empty one.
void BM_RenderPageOfStrokes(benchmark::State& state) {
    Board board(pageOfStrokes(static_cast<int>(state.range(0))), kCanvasWidth, kCanvasHeight);
    auto& gl = *board.gl.context().functions();
    for (auto _ : state) {
        VelorinRenderInterface::requestRender();
        VelorinRenderInterface::render(kScreen);
        gl.glFinish();
    }
}
BENCHMARK(BM_RenderPageOfStrokes)
    ->ArgName("strokes")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// A stroke being drawn on the board window's canvas over a page of finished strokes: per
// iteration one input sample and the frame that shows it, until glFinish returns. The stroke
// goes on for as many iterations as the run takes; compare the full page with the empty one.
void BM_LiveStrokeFrame(benchmark::State& state) {
    Board board(pageOfStrokes(static_cast<int>(state.range(0))), kCanvasWidth, kCanvasHeight);
    auto& gl = *board.gl.context().functions();
    int sample = 0;
    for (auto _ : state) {
        const VLCore::Point p = serpentine(sample);
        VelorinRenderInterface::handleInput(kScreen, kMouse, sample == 0 ? 0 : 1, 1,
                                            p.getX() / 2048.0f, p.getY() / 1280.0f, 0.5f,
                                            1000 + sample, 0.0);
        ++sample;
        VelorinRenderInterface::render(kScreen);
        gl.glFinish();
    }
    VelorinRenderInterface::handleInput(kScreen, kMouse, 2, 1, 0.5f, 0.5f, 0.5f, 1000 + sample,
                                        0.0);
}
BENCHMARK(BM_LiveStrokeFrame)
    ->ArgName("strokes")
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(VLBench::iterations(50))
    ->Unit(benchmark::kMillisecond);

// The stroke the gesture is drawing on the current page: the one not yet finished.
std::shared_ptr<VLCore::DataModel::Stroke> strokeBeingDrawn() {
    const auto page = VLCore::getChannelBoard()->getCurrentPage();
    for (const auto& entry : page->getMarkableLayer()->getStrokes())
        if (!entry.second->isFinished()) return entry.second;
    return nullptr;
}

VLCore::DataModel::StylusPoint lastPointOf(VLCore::DataModel::Stroke& stroke) {
    stroke.lock();
    const VLCore::DataModel::StylusPoint point = stroke.getPoints().back();
    stroke.unlock();
    return point;
}

// A stroke element of its own in the renderer's context, with a camera over the board to make
// its GL buffer, as the page's live layer does on the first frames.
struct ReferenceStroke {
    VLRender::Camera camera;
    VLRender::RenderParameters parameters;
    VLRender::Transform world;
    std::shared_ptr<VLCore::DataModel::Stroke> stroke;
    std::shared_ptr<VLRender::GL::GLStrokeElement> element;

    explicit ReferenceStroke(VLCore::DataModel::Stroke& like) {
        camera.setViewport(kWidth, kHeight);
        parameters.setCamera(&camera);
        world.setParameters(&parameters);
        stroke = std::make_shared<VLCore::DataModel::Stroke>();
        stroke->setPenStyle(like.getPenStyle());
        element = std::make_shared<VLRender::GL::GLStrokeElement>(
            VLIO::VelorinService::instance().getRenderContext());
        element->bindModel(stroke);
    }
};

// Per sample of one 10,000-sample stroke, in one run and sample by sample in turns:
// - input_us: from handleInput until the sample's vertices are in the live stroke's GL buffer
//   (as buffer_us above), through the input chain, the gesture, the action and the stroke;
// - element_us: the same point added to a stroke of the same style and its element tessellating
//   and uploading it: the floor of the road.
// Their ratio per window, and the input side's last over first window.
void BM_InputSampleAgainstStrokeElement(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    // Left out, as the end is: the pen-down sample, which starts the action and the stroke, and
    // the two after the frames that make the GL buffers. Those frames, drawn on these cores by a
    // software rasteriser, evict the caches, and whichever side runs first after them pays for
    // refilling them: what a frame costs the next sample is BM_InputSampleToNextFrame's matter.
    SampleWindows input(samples, 3), element(samples, 3);
    Board board(emptyPage());
    auto& gl = *board.gl.context().functions();
    const auto liveLayer = liveInkLayer();
    const VLRender::Transform noCamera;
    for (auto _ : state) {
        std::unique_ptr<ReferenceStroke> reference;
        std::shared_ptr<VLCore::DataModel::Stroke> live;
        for (int i = 0; i < samples; ++i) {
            const auto start = Clock::now();
            inputSample(i, samples, *liveLayer);
            const Micros inputSpent = Clock::now() - start;
            if (!live) {
                live = strokeBeingDrawn();
                if (!live) return state.SkipWithError("no stroke drawn");
                reference = std::make_unique<ReferenceStroke>(*live);
            }
            const VLCore::DataModel::StylusPoint point = lastPointOf(*live);
            const auto referenceStart = Clock::now();
            reference->stroke->addPoint(point, i + 1 == samples);
            reference->element->render(noCamera);
            const Micros elementSpent = Clock::now() - referenceStart;
            input.add(i, inputSpent);
            element.add(i, elementSpent);
            if (i > 1) continue;
            // The first frames make both GL buffers.
            VelorinRenderInterface::render(kScreen);
            reference->element->render(reference->world);
            gl.glFinish();
        }
    }
    input.report(state, "input_us");
    element.report(state, "element_us");
    input.reportRatio(state, element, "input_over_element");
}
BENCHMARK(BM_InputSampleAgainstStrokeElement)
    ->ArgName("samples")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One frame of the main screen showing a page that holds 1,000 finished strokes of 50 points.
void BM_RenderPageOfThousandStrokes(benchmark::State& state) {
    constexpr int kStrokes = 1000;
    Board board(pageOfStrokes(kStrokes));
    VelorinRenderInterface::setRenderMode(0);  // every render draws
    auto& gl = *board.gl.context().functions();
    for (auto _ : state) {
        VelorinRenderInterface::render(kScreen);
        gl.glFinish();
    }
    VelorinRenderInterface::setRenderMode(1);
    state.counters["strokes"] = kStrokes;
}
BENCHMARK(BM_RenderPageOfThousandStrokes)->Unit(benchmark::kMillisecond);

}  // namespace
