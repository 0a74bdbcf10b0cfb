#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "core/point.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"

#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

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
    VLTest::GLTestContext gl{true, kWidth, kHeight};

    explicit Board(const std::shared_ptr<VLCore::DataModel::Page>& page) {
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
        VelorinRenderInterface::createScreen(0, kScreen, kWidth, kHeight);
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
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->fromJson(VLCore::JsonData(VLTest::pageJson(VLTest::idText(1))));
    return page;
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

// One sample from handleInput to its vertices in the GL buffer at the next render, over a
// 10,000-sample stroke: the first and the last 100 samples must cost the same.
void BM_InputSampleToNextFrame(benchmark::State& state) {
    constexpr int kSamples = 10000;
    constexpr int kWindow = 100;
    double first = 0, last = 0;
    Board board(emptyPage());
    auto& gl = *board.gl.context().functions();
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            const VLCore::Point p = serpentine(i);
            const int event = i == 0 ? 0 : i + 1 == kSamples ? 2 : 1;
            const auto start = Clock::now();
            VelorinRenderInterface::handleInput(kScreen, kMouse, event, 1, p.getX() / 2048.0f,
                                                p.getY() / 1280.0f, 0.5f, 1000 + i, 0.0);
            VelorinRenderInterface::render(kScreen);
            gl.glFinish();
            const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
            if (i < kWindow) first += spent.count();
            if (i >= kSamples - kWindow) last += spent.count();
        }
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["first100_us"] = first / runs;
    state.counters["last100_us"] = last / runs;
    state.counters["last_over_first"] = last / first;
}
BENCHMARK(BM_InputSampleToNextFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of the main screen showing a page that holds 1,000 finished strokes of 50 points.
void BM_RenderPageOfThousandStrokes(benchmark::State& state) {
    constexpr int kStrokes = 1000;
    constexpr int kPoints = 50;
    auto page = emptyPage();
    for (int s = 0; s < kStrokes; ++s) {
        auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
        stroke->setId(VLCore::newGuid());
        for (int i = 0; i < kPoints; ++i)
            stroke->addPoint(
                VLCore::DataModel::StylusPoint(
                    40.0f + 40.0f * static_cast<float>(s % 50) + 8.0f * std::sin(0.3f * i),
                    40.0f + 60.0f * static_cast<float>(s / 50) + 1.0f * static_cast<float>(i),
                    0.5f),
                false);
        stroke->finish();
        page->getMarkableLayer()->addStroke(stroke);
    }
    Board board(page);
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
