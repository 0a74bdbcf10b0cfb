// A page of many strokes shown on the board canvas, from its document's arrival to the first frame
// that shows it complete: every stroke in the page's finished ink, the page at rest. The document
// is what the meeting service sends for a page turned to or entered, received by a session on a
// thread of its own as the network's handler does; the canvas is the board window's, in this
// process under Xvfb.
#include "bench_run.h"
#include "ink_board.h"
#include "shown_board.h"

#include "core/datamodel/page.h"
#include "core/guid.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "render/gl/ink_cache.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "session/session.h"
#include "support/board_json.h"
#include "support/hostile_messages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

namespace {

// A document taken in and shown: milliseconds from its arrival until the session had read it,
// until the first frame showing the page, and until the first frame showing it complete; all
// negative when it did not show complete within a minute.
struct Showing {
    double readMs = -1;
    double firstFrameMs = -1;
    double completeMs = -1;
    // Frames swapped meanwhile, and how often the page's finished ink was drawn whole.
    double frames = 0;
    double fullInkDraws = 0;
};

std::shared_ptr<VLRender::Scene::PageScene> pageScene() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    return screen ? screen->getPageScene() : nullptr;
}

std::shared_ptr<VLRender::View::SinglePageView> shownPage() {
    const auto scene = pageScene();
    return scene ? scene->getPageView() : nullptr;
}

bool showsPage(const VLCore::Guid& id) {
    const auto view = shownPage();
    return view && view->getId() == id;
}

bool showsComplete(const VLCore::Guid& id, size_t strokes) {
    // At rest: the page left is gone and the page's slide is over.
    const auto view = shownPage();
    if (!view || view->getId() != id || pageScene()->pageViewCount() != 1 ||
        view->getDrawnTransform().getMatrix() != view->getLocalTransform().getMatrix())
        return false;
    const auto ink = view->getMarkableView();
    const auto* cache = ink ? ink->getInkCache() : nullptr;
    return cache && cache->cachedCount() == strokes;
}

Showing receivePage(VLBench::ShownBoard& board, const std::string& frame, const VLCore::Guid& id,
                    size_t strokes) {
    constexpr int kLimitMs = 60000;
    Showing showing;
    QElapsedTimer clock;
    QEventLoop complete;
    const auto connection = QObject::connect(&board.canvas(), &QOpenGLWidget::frameSwapped, [&] {
        const double at = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        ++showing.frames;
        if (showing.firstFrameMs < 0 && showsPage(id)) showing.firstFrameMs = at;
        if (showsComplete(id, strokes)) {
            showing.completeMs = at;
            showing.fullInkDraws = shownPage()->getMarkableView()->getInkCache()->fullDraws();
            complete.quit();
        }
    });
    QTimer::singleShot(kLimitMs, &complete, &QEventLoop::quit);
    mardusk::whiteboard::service::session receiver;
    clock.start();
    std::thread handler([&] {
        receiver.receive(frame);
        showing.readMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    complete.exec();
    handler.join();
    QObject::disconnect(connection);
    if (showing.completeMs < 0) return Showing();
    return showing;
}

void report(benchmark::State& state, const Showing& total) {
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = total.readMs / n;
    state.counters["first_frame_ms"] = total.firstFrameMs / n;
    state.counters["complete_ms"] = total.completeMs / n;
    state.counters["frames"] = total.frames / n;
    state.counters["full_ink_draws"] = total.fullInkDraws / n;
}

void add(Showing& total, const Showing& one) {
    total.readMs += one.readMs;
    total.firstFrameMs += one.firstFrameMs;
    total.completeMs += one.completeMs;
    total.frames += one.frames;
    total.fullInkDraws += one.fullInkDraws;
}

// Pages of 1,000, 5,000 and 10,000 strokes, timed from the document's arrival.
void pageSizes(benchmark::internal::Benchmark* runs) {
    runs->ArgName("strokes")
        ->Arg(1000)
        ->Arg(5000)
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(VLBench::iterations(5));
}

// The board shows an empty page 1; the page of the argument's strokes is turned to (page 2, which
// slides in), then page 1 again, untimed.
void PageTurn(benchmark::State& state) {
    const int strokes = static_cast<int>(state.range(0));
    const VLCore::Guid full(VLTest::idText(2));
    const VLCore::Guid empty(VLTest::idText(1));
    const std::string fullFrame = VLBench::pageDocumentFrame(2, full.str(), strokes);
    const std::string emptyFrame = VLBench::pageDocumentFrame(1, empty.str(), 0);
    VLBench::ShownBoard board(VLBench::emptyPage(empty.str()));
    Showing total{0, 0, 0, 0, 0};
    for (auto _ : state) {
        const Showing turn = receivePage(board, fullFrame, full, static_cast<size_t>(strokes));
        if (turn.completeMs < 0) return state.SkipWithError("the page did not show complete");
        state.SetIterationTime(turn.completeMs / 1000);
        add(total, turn);
        if (receivePage(board, emptyFrame, empty, 0).completeMs < 0)
            return state.SkipWithError("the empty page did not show");
    }
    report(state, total);
}
BENCHMARK(PageTurn)->Apply(pageSizes);

// The board just entered: the canvas shows the loading animation until the page's document comes,
// with the argument's strokes; each time a new engine and canvas.
void FirstShowing(benchmark::State& state) {
    const int strokes = static_cast<int>(state.range(0));
    const VLCore::Guid id(VLTest::idText(1));
    const std::string frame = VLBench::pageDocumentFrame(1, id.str(), strokes);
    Showing total{0, 0, 0, 0, 0};
    for (auto _ : state) {
        VLBench::ShownBoard board(nullptr);
        const Showing entry = receivePage(board, frame, id, static_cast<size_t>(strokes));
        if (entry.completeMs < 0) return state.SkipWithError("the page did not show complete");
        state.SetIterationTime(entry.completeMs / 1000);
        add(total, entry);
    }
    report(state, total);
}
BENCHMARK(FirstShowing)->Apply(pageSizes);

// The program's resident memory as a page of 10,000 strokes of 25 to 60 samples shows, turned
// to from an empty page, per stroke over the bytes of the strokes' model (the page read from its
// document). The heap hands back what it can before each reading; one run per process.
void PageMemoryPerStroke(benchmark::State& state) {
    constexpr int kStrokes = 10000;
    const VLCore::Guid full(VLTest::idText(2));
    const VLCore::Guid empty(VLTest::idText(1));
    const std::string document = VLBench::pageDocument(2, full.str(), kStrokes);
    const std::string frame = VLTest::boardFrame(document);
    double model = 0;
    {
        const VLCore::JsonData text(VLCore::parseJson(document));
        const size_t before = VLBench::heapInUse();
        VLCore::DataModel::Page page;
        page.fromJson(text);
        model = static_cast<double>(VLBench::heapHeld() - before) / kStrokes;
    }
    VLBench::rasteriseOnDrawingThread();
    VLBench::ShownBoard board(VLBench::emptyPage(empty.str()));
    for (auto _ : state) {
        const double idleHeap = static_cast<double>(VLBench::heapInUse());
        const double idle = VLBench::residentMb();
        if (receivePage(board, frame, full, kStrokes).completeMs < 0)
            return state.SkipWithError("the page did not show complete");
        board.settle();
        const double heap = static_cast<double>(VLBench::heapInUse()) - idleHeap;
        const double shown = VLBench::residentMb();
        const double perStroke = (shown - idle) * 1048576.0 / kStrokes;
        state.counters["idle_MB"] = idle;
        state.counters["shown_MB"] = shown;
        state.counters["model_KB"] = model / 1024.0;
        state.counters["per_stroke_KB"] = perStroke / 1024.0;
        state.counters["per_stroke_over_model"] = perStroke / model;
        // The heap's part of it: what the program holds, without what the heap could not hand
        // back or GL keeps.
        state.counters["heap_per_stroke_over_model"] = heap / kStrokes / model;
    }
}
BENCHMARK(PageMemoryPerStroke)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
