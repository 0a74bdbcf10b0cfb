// How soon the executor pool's idle worker takes a stroke that arrives: the worker waits for its
// next pass, and an arrival in the hub ends that wait. arrival_ms: from the message's arrival to
// its stroke drawn, the worker idle before; the goal is half the idle wait, far from waiting it
// out.
#include "bench_run.h"
#include "receiving_board.h"

#include "support/action_json.h"
#include "support/board_json.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using VLCore::ActionExecutorPool;

// A whole stroke of three samples in one message.
std::string strokeMessage(int stroke) {
    nlohmann::json message =
        VLTest::drawingJson(VLTest::idText(stroke), VLTest::idText(999), false);
    message["data"].push_back(VLTest::sampleText(0, "100,200,0.5", 1000));
    message["data"].push_back(VLTest::sampleText(1, "110,205,0.5", 1000));
    message["data"].push_back(VLTest::sampleText(2, "120,210,0.5", 1000));
    return message.dump();
}

void ExecutorPoolArrival(benchmark::State& state) {
    constexpr auto kDeadline = std::chrono::seconds(30);
    VLBench::ReceivingBoard board(VLTest::idText(999), false);
    board.startWorker();
    std::vector<double> millis;
    int stroke = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string message = strokeMessage(++stroke);
        // The worker has gone back to its idle wait.
        std::this_thread::sleep_for(ActionExecutorPool::kIdleWait * 3 / 2);
        state.ResumeTiming();
        const auto arrived = std::chrono::steady_clock::now();
        board.receive(message);
        while (board.pending() > 0) {
            if (std::chrono::steady_clock::now() - arrived > kDeadline)
                return state.SkipWithError("the arrival was never drawn");
            std::this_thread::yield();
        }
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - arrived)
                .count());
    }
    std::sort(millis.begin(), millis.end());
    state.counters["arrival_ms"] = millis[millis.size() / 2];
    state.counters["arrival_ms_max"] = millis.back();
    state.counters["goal_ms"] =
        std::chrono::duration<double, std::milli>(ActionExecutorPool::kIdleWait).count() / 2;
}
BENCHMARK(ExecutorPoolArrival)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(VLBench::iterations(20));

}  // namespace
