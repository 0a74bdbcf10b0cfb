// The application's services against their neighbours, in this process: a REST round trip to
// the meeting service's stand-in, and an engine hook raised on another thread until its signal
// runs on the GUI thread. Each reports the median and the 99th percentile as counters.
#include "bench_run.h"
#include "event_wait.h"
#include "io/app_notify.h"
#include "service/api_svc_base.h"
#include "service/whiteboardsvc.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Sorts the caller's vector in place and needs at least one sample, since it indexes without a
// check; both callers return early when a wait fails. With 500 samples the median is element 250
// and the 99th percentile element 495; with the brief run's single sample both are element 0.
void report(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void RestRoundTrip(benchmark::State& state) {
    mardusk::velorin::service::api_svc_base service;
    std::vector<double> micros;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        service.post_form("/meeting/getMeetingModeInfo", "sessionId=S&meetingId=T",
                          [&answered](QJsonObject) { answered = true; });
        if (!VLBench::processEventsUntil([&] { return answered; }))
            return state.SkipWithError("no answer");
        micros.push_back(clock.nsecsElapsed() / 1000.0);
    }
    report(state, micros);
}
BENCHMARK(RestRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(VLBench::iterations(500));

void HookToGuiSignal(benchmark::State& state) {
    auto* board = mardusk::velorin::service::whiteboardsvc::instance();
    int seen = 0;
    // Declared after the counter, so it is destroyed first and takes the connection with it before
    // the lambda's reference dangles. As the connection's context it also makes Qt queue a signal
    // raised on another thread to this one, so the counter is only touched here.
    QObject context;
    QObject::connect(board, &mardusk::velorin::service::whiteboardsvc::on_page_number_changed,
                     &context, [&seen](int, int) { ++seen; });
    std::vector<double> micros;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Read before the thread starts, so a change in the counter can only come from this pass's
        // hook. The time measured includes starting the thread.
        const int before = seen;
        std::thread engine([] { notify_page_number_changed(2, 5, true); });
        const bool signalled = VLBench::processEventsUntil([&] { return seen != before; });
        // Taken before the join, so the thread's winding down is not counted.
        const double took = clock.nsecsElapsed() / 1000.0;
        // Joined before the failure return as well: destroying a thread that is still joinable
        // ends the process.
        engine.join();
        if (!signalled) return state.SkipWithError("no signal");
        micros.push_back(took);
    }
    report(state, micros);
}
BENCHMARK(HookToGuiSignal)->Unit(benchmark::kMicrosecond)->Iterations(VLBench::iterations(2000));

}  // namespace

int main(int argc, char** argv) {
    // The program's data folders and a configuration that points at the stand-in.
    VLTest::TempDir home, config, work;
    setenv("HOME", home.path().c_str(), 1);
    // If set, this would take precedence over the .config folder under the temporary HOME.
    unsetenv("XDG_CONFIG_HOME");
    setenv("VELORIN_CONFIG_DIR", config.path().c_str(), 1);
    if (chdir(work.path().c_str()) != 0) return 1;
    VLTest::StandIn standIn;
    const std::string server = "127.0.0.1:" + standIn.portText();
    VLTest::writeFile(config.file("velorin.json"), R"({"server": {"file": "http://)" + server +
                                                       R"(", "sdk": "ws://)" + server +
                                                       R"(", "sdkapi": "http://)" + server +
                                                       R"(", "biz": "http://)" + server + R"("}})");
    // Built after the environment and configuration are in place, and before the benchmarks, whose
    // waits run its event loop. It takes Qt's own options out of argv before the benchmark library
    // reads the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    return VLBench::runBenchmarks();
}
