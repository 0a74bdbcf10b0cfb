// How long the program's host link takes to answer its front-end while a hostile participant's
// content reaches it: each case is a program of its own in a meeting through the meeting
// service's stand-in, whose front-end probes the host link throughout (a probe every 100 ms after
// the last answer). Reports the longest answer beside its goal of a second; the test of the same
// contents keeps only a generous deadline.
//
//   ./bench/hostile_answer_bench [--benchmark_filter=...]
#include "app/hostile_meeting.h"
#include "bench_run.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr double kGoalMs = 1000;

void HostileContentAnswer(benchmark::State& state, VLTest::HostileStage* stage,
                          VLTest::HostileContent content) {
    const int probeCount = static_cast<int>(VLBench::size(300, 20));
    double longest = 0;
    for (auto _ : state) {
        const auto figures = stage->run(content, probeCount);
        if (!figures.entered) return state.SkipWithError("the program did not enter");
        if (!figures.sent) return state.SkipWithError("the content could not be sent");
        if (figures.longestAnswerMs < 0 || figures.scriptFailed)
            return state.SkipWithError("a probe was not answered");
        longest = std::max(longest, static_cast<double>(figures.longestAnswerMs));
    }
    state.counters["longest_answer_ms"] = longest;
    state.counters["goal_ms"] = kGoalMs;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    VLTest::HostileStage stage;
    if (stage.display().isEmpty()) return 1;
    for (auto& content : stage.contents())
        benchmark::RegisterBenchmark(content.name, &HostileContentAnswer, &stage, content)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return VLBench::runBenchmarks();
}
