// The board canvas as the program shows it, in this process under Xvfb: the CPU an idle canvas
// costs, a mouse move's time to the frame that shows it, the CPU of
// received strokes drawn on it and the memory they keep.
#include "bench_run.h"
#include "ink_board.h"
#include "shown_board.h"

#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/guid.h"
#include "core/hub/channel_board.h"
#include "service/board_engine.h"
#include "service/whiteboardsvc.h"
#include "session/session.h"
#include "support/board_json.h"
#include "widget/glcanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

using mardusk::velorin::service::board_engine;
using mardusk::velorin::service::whiteboardsvc;
using mardusk::velorin::widget::glcanvas;

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// An engine whose screen never wants a repaint: what is left is the canvas's own waking.
class idle_engine : public board_engine {
public:
    void addRenderResource(const std::string&, const std::string&, const std::string&) override {}
    void createRenderer(int) override {}
    void initializeRenderer() override {}
    void createScreen(int, const std::string&, int, int) override {}
    void sendUICommand(int, const std::string&) override {}
    void sendWidgetCommand(int, const std::string&, const std::string&) override {}
    std::string getPageSummaries() override { return "[]"; }
    void insertLocalFile(const std::string&, const std::string&, const std::string&,
                         const std::string&, int, int, int, int) override {}
    void dropLocalFile(const std::string&, const std::string&, const std::string&,
                       const std::string&, float, float, float, float) override {}
    void insertCloudFile(const std::string&, const std::string&, const std::string&, int, int, int,
                         int) override {}
    void insertText(const std::string&, const std::string&, const std::string&, const std::string&,
                    int, int, int) override {}
    void updateText(const std::string&, const std::string&, const std::string&, const std::string&,
                    int, int, int, const std::string&) override {}
    void exitSingleView() override {}
    void setInkStyle(int, const std::string&, int) override {}
    void setBackgroundColor(const std::string&) override {}
    void setEditMode(int, int) override {}
    bool render(const std::string&) override { return false; }
    bool needsRefresh(const std::string&) override { return false; }
    void setRenderCallback(std::function<void()>) override {}
    void resize(const std::string&, int, int) override {}
    void handleInput(const std::string&, int, int, int, float, float, float, int, double) override {
    }
    void releaseScreen(const std::string&) override {}
    void releaseRenderer() override {}
    void dropResource(const std::string&, const std::string&, const std::string&, float, float,
                      float, float) override {}
};

// A shown canvas whose engine never asks for a frame, over seconds of wall time: cpu_percent is
// this process's CPU time over the wall time (Xvfb's own is not counted).
void IdleCanvasCpu(benchmark::State& state) {
    idle_engine engine;
    whiteboardsvc board(&engine);
    glcanvas canvas("PRIMARY", nullptr, &board);
    canvas.resize(VLBench::kCanvasWidth, VLBench::kCanvasHeight);
    canvas.show();
    VLBench::runEventsFor(500);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double before = process_cpu_seconds();
        VLBench::runEventsFor(2000);
        cpu += process_cpu_seconds() - before;
        wall += 2.0;
    }
    state.counters["cpu_percent"] = 100 * cpu / wall;
}
BENCHMARK(IdleCanvasCpu)->Unit(benchmark::kMillisecond)->Iterations(VLBench::iterations(3));

// A mouse move drawing on the engine's board in the shown canvas, until the frame drawn after it
// is swapped to the window: the engine's sample, its render request that wakes the canvas, and
// the repaint. Reports the median and the 99th percentile. The page holds the
// arguments' finished strokes or text blocks: compare the full pages with the empty one.
void MouseMoveToFrame(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(1));
    VLBench::ShownBoard board(
        blocks > 0 ? VLBench::pageOfTextBlocks(blocks, VLTest::idText(1))
                   : VLBench::pageOfStrokes(static_cast<int>(state.range(0)), VLTest::idText(1)));
    glcanvas& canvas = board.canvas();
    auto mouse = [&canvas](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, at, at, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };
    mouse(QEvent::MouseButtonPress, QPointF(100, 100));
    std::vector<double> micros;
    int step = 0;
    for (auto _ : state) {
        // A serpentine over the canvas, each move far enough to add a point.
        ++step;
        const double x = 100 + (step % 400) * 2;
        const double y = 100 + (step / 400) * 20 % 400;
        QElapsedTimer clock;
        clock.start();
        mouse(QEvent::MouseMove, QPointF(x, y));
        board.waitFrame();
        micros.push_back(clock.nsecsElapsed() / 1000.0);
    }
    mouse(QEvent::MouseButtonRelease, QPointF(100, 100));
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(MouseMoveToFrame)
    ->ArgNames({"strokes", "text_blocks"})
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(100));

// Strokes on the shown page that are drawn to their end.
int finished_strokes() {
    int finished = 0;
    const auto page = VLCore::getChannelBoard()->getCurrentPage();
    for (const auto& entry : page->getMarkableLayer()->getStrokes())
        finished += entry.second->isFinished();
    return finished;
}

// Receives the frames on a thread of its own, as the session's receive handler does, while the
// GUI thread goes on with its events; answers when every stroke is drawn on the page (or 60 s).
bool receive_strokes(const std::vector<std::string>& frames) {
    const int expected = finished_strokes() + static_cast<int>(frames.size());
    mardusk::whiteboard::service::session receiver;
    std::thread handler([&] {
        for (const std::string& frame : frames) receiver.receive(frame);
    });
    QElapsedTimer clock;
    clock.start();
    while (finished_strokes() < expected && clock.elapsed() < 60000) VLBench::runEventsFor(5);
    handler.join();
    return finished_strokes() >= expected;
}

std::vector<std::string> stroke_frames(int count) {
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(VLBench::receivedStrokeFrame(i, VLTest::idText(1)));
    return frames;
}

// 1,000 whole strokes of another participant received onto the shown board: the process's CPU
// (every thread, the software rasteriser's included) from the first message until the strokes
// are drawn and the canvas wants no further frame, and the frames drawn meanwhile. With
// frames:0 the canvas is hidden, so no frame is drawn: the receive road's own cost. Compare the
// two; strokes:1 gives what the frames themselves cost.
void DrainReceivedStrokes(benchmark::State& state) {
    const int strokes = static_cast<int>(state.range(1));
    const bool frames = state.range(0) != 0;
    const auto received = stroke_frames(strokes);
    VLBench::ShownBoard board(VLBench::emptyPage(VLTest::idText(1)));
    if (!frames) board.canvas().hide();
    int swapped = 0;
    QObject::connect(&board.canvas(), &QOpenGLWidget::frameSwapped, [&swapped] { ++swapped; });
    double cpu = 0;
    for (auto _ : state) {
        const double before = process_cpu_seconds();
        if (!receive_strokes(received)) return state.SkipWithError("strokes not drawn");
        if (frames) board.settle();
        cpu += process_cpu_seconds() - before;
    }
    state.counters["cpu_ms"] = 1000 * cpu / state.iterations();
    state.counters["cpu_us_per_stroke"] = 1e6 * cpu / state.iterations() / strokes;
    state.counters["frames"] = static_cast<double>(swapped) / state.iterations();
}
BENCHMARK(DrainReceivedStrokes)
    ->ArgNames({"frames", "strokes"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The model of one received stroke as the document keeps it: its stroke, ten points, filed in a
// markable layer. Answers the bytes of one, measured over many.
double stroke_model_bytes() {
    constexpr int kStrokes = 10000;
    const size_t before = VLBench::heapHeld();
    {
        VLCore::DataModel::MarkableLayer layer;
        VLCore::DataModel::PenStyle style;
        style.setStrokeColor("#ff000000");
        style.setStrokeThickness(4.0f);
        for (int s = 0; s < kStrokes; ++s) {
            auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
            stroke->setPenStyle(style);
            stroke->setId(VLCore::newGuid());
            for (int i = 0; i < 10; ++i)
                stroke->addPoint(VLCore::DataModel::StylusPoint(10.0f * i, 1.0f * s, 0.5f), i == 9);
            layer.addStroke(stroke);
        }
        return static_cast<double>(VLBench::heapHeld() - before) / kStrokes;
    }
}

// What the program holds, read with the board at rest.
struct Held {
    double heap = 0;
    double residentMb = 0;
};

// The memory 10,000 received strokes keep as they are drawn, a hundred at a time as a meeting
// brings them, each hundred drawn before the next arrives. Per stroke: from the board idle (what
// a board's first strokes make once, such as the ink's cache, included) and from 1,000 strokes to
// 10,000 (what each further stroke keeps); each over the bytes of the stroke's model. The heap
// held (every arena, mapped chunks too: the model, the views' elements, the ink cache's and the
// eraser's bookkeeping, what GL keeps on the CPU) is the figure to compare: it moves by well under
// a percent from run to run. The resident memory, read after the heap handed back what it could,
// moves by several percent with how the receiving threads' frees left the arenas.
void ResidentMemoryPerStroke(benchmark::State& state) {
    constexpr int kStrokes = 10000;
    constexpr int kFirst = 1000;
    constexpr int kBatch = 100;
    const auto received = stroke_frames(kStrokes);
    VLBench::rasteriseOnDrawingThread();
    VLBench::ShownBoard board(VLBench::emptyPage(VLTest::idText(1)));
    const double model = stroke_model_bytes();
    const auto held = [] {
        Held now;
        now.heap = static_cast<double>(VLBench::heapInUse());
        now.residentMb = VLBench::residentMb();
        return now;
    };
    const auto heldAfter = [&](int from, int to) {
        for (int first = from; first < to; first += kBatch)
            if (!receive_strokes({received.begin() + first, received.begin() + first + kBatch}))
                return Held{-1, -1};
        board.settle();
        return held();
    };
    for (auto _ : state) {
        const Held idle = held();
        const Held first = heldAfter(0, kFirst);
        const Held drawn = heldAfter(kFirst, kStrokes);
        if (first.heap < 0 || drawn.heap < 0) return state.SkipWithError("strokes not drawn");
        const double heapPerStroke = (drawn.heap - idle.heap) / kStrokes;
        const double heapFurther = (drawn.heap - first.heap) / (kStrokes - kFirst);
        const double perStroke = (drawn.residentMb - idle.residentMb) * 1048576.0 / kStrokes;
        const double furtherStroke =
            (drawn.residentMb - first.residentMb) * 1048576.0 / (kStrokes - kFirst);
        state.counters["model_KB"] = model / 1024.0;
        state.counters["heap_per_stroke_KB"] = heapPerStroke / 1024.0;
        state.counters["heap_per_stroke_over_model"] = heapPerStroke / model;
        state.counters["heap_further_stroke_over_model"] = heapFurther / model;
        state.counters["idle_MB"] = idle.residentMb;
        state.counters["at_1000_MB"] = first.residentMb;
        state.counters["drawn_MB"] = drawn.residentMb;
        state.counters["per_stroke_KB"] = perStroke / 1024.0;
        state.counters["per_stroke_over_model"] = perStroke / model;
        state.counters["further_stroke_KB"] = furtherStroke / 1024.0;
        state.counters["further_stroke_over_model"] = furtherStroke / model;
    }
}
BENCHMARK(ResidentMemoryPerStroke)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
