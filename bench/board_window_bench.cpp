// The board canvas as the program shows it, in this process under Xvfb: the CPU an idle canvas
// costs by polling the engine, and a mouse move's time to the frame that shows it.
#include "core/datamodel/page.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "io/velorin_service.h"
#include "service/board_engine.h"
#include "service/whiteboardsvc.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "widget/glcanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

namespace {

using mardusk::velorin::service::board_engine;
using mardusk::velorin::service::whiteboardsvc;
using mardusk::velorin::widget::glcanvas;

constexpr int kCanvasWidth = 990;
constexpr int kCanvasHeight = 618;

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The event loop, sleeping between events as the program's does.
void run_events_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// An engine whose screen never wants a repaint: what is left is the polling itself.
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
    canvas.resize(kCanvasWidth, kCanvasHeight);
    canvas.show();
    run_events_for(500);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double before = process_cpu_seconds();
        run_events_for(2000);
        cpu += process_cpu_seconds() - before;
        wall += 2.0;
    }
    state.counters["cpu_percent"] = 100 * cpu / wall;
}
BENCHMARK(IdleCanvasCpu)->Unit(benchmark::kMillisecond)->Iterations(3);

// A mouse move drawing on the engine's board in the shown canvas, until the frame drawn after it
// is swapped to the window: the engine's sample, the 16 ms poll that finds the screen wants a
// repaint, and the repaint. Reports the median and the 99th percentile.
void MouseMoveToFrame(benchmark::State& state) {
    VLTest::TempDir dir;
    VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})");
    const std::string chain = dir.file("localInputChain.json");
    VLTest::writeFile(chain, R"([{"filterName":"logFilter","FilterContent":)"
                             R"({"name":"localInputLog","output":"input"}}])");
    VLIO::VelorinService::instance().setConfig("LocalInputChain", chain.c_str());
    auto* hub = VLCore::DataHub::instance();
    hub->createTopic("bench");
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->fromJson(VLCore::JsonData(VLTest::pageJson(VLTest::idText(1))));
    hub->getTopic()->setPage(page);

    whiteboardsvc board(board_engine::real());
    {
        glcanvas canvas("PRIMARY", nullptr, &board);
        canvas.resize(kCanvasWidth, kCanvasHeight);
        canvas.show();
        QEventLoop frame;
        QObject::connect(&canvas, &QOpenGLWidget::frameSwapped, &frame, &QEventLoop::quit);
        frame.exec();
        run_events_for(300);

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
            frame.exec();
            micros.push_back(clock.nsecsElapsed() / 1000.0);
        }
        mouse(QEvent::MouseButtonRelease, QPointF(100, 100));
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    hub->closeTopic();
}
BENCHMARK(MouseMoveToFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
