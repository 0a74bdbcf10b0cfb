// The meeting service stand-in's board memory: folding a finished stroke into its page as its
// messages are relayed (`FoldStroke`, per stroke of 60 samples), and making the page document a
// joining participant is sent, with 1,000 or 7,000 such strokes folded in (`PageDocument`).
#include "bench_run.h"
#include "board_memory.h"
#include "session/message_codec.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr int kSamples = 60;

// A stroke as its drawer's board sends it once it is whole, samples as the engine writes them.
std::string strokeMessage(int n) {
    char id[40];
    std::snprintf(id, sizeof id, "dddddddd-0000-0000-0000-%012d", n);
    json samples = json::array();
    for (int i = 0; i < kSamples; ++i) {
        char point[64];
        std::snprintf(point, sizeof point, "%f,%f,0.500000", 100.0 + n % 40 * 45 + i * 4,
                      100.0 + n / 40 % 25 * 40 + i * 3);
        samples.push_back(json{
            {"data", point},
            {"occurTime", 1700000000000LL + n * kSamples + i},
            {"type", i == 0 ? 0
                     : i == kSamples - 1
                         ? 2
                         : 1}}.dump());
    }
    return mardusk::whiteboard::service::compress_message(json{
        {"packetType", 1},
        {"_id", id},
        {"senderId", "aaaaaaaa-0000-0000-0000-00000000000a"},
        {"pageId", "p1"},
        {"targetId", "p1"},
        {"isFragment", false},
        {"hasMoreData", false},
        {"pageNo", 0},
        {"penStyle", {{"strokeColor", "#ff000000"}, {"strokeThickness", 4.0}}},
        {"data", samples}}.dump());
}

std::vector<std::string> strokes(int count) {
    std::vector<std::string> messages;
    for (int n = 0; n < count; ++n) messages.push_back(strokeMessage(n));
    return messages;
}

const json kPage{{"pageId", "p1"}, {"packetType", 4}, {"isFragment", false}};

void FoldStroke(benchmark::State& state) {
    const std::vector<std::string> messages = strokes(static_cast<int>(VLBench::size(1000, 100)));
    for (auto _ : state) {
        velorin_tools::board_memory memory;
        memory.set_page(kPage);
        for (const std::string& message : messages) memory.append("t", "a", message);
        benchmark::DoNotOptimize(memory);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(messages.size()));
}
BENCHMARK(FoldStroke)->Unit(benchmark::kMillisecond);

void PageDocument(benchmark::State& state) {
    velorin_tools::board_memory memory;
    memory.set_page(kPage);
    for (const std::string& message : strokes(static_cast<int>(state.range(0))))
        memory.append("t", "a", message);
    int session = 0;
    for (auto _ : state) {
        // A page set anew makes every document again.
        memory.set_page(kPage);
        const std::string joining = std::to_string(++session);
        memory.joined(joining, "t");
        benchmark::DoNotOptimize(memory.replay(joining));
        memory.left(joining);
    }
}
// The brief run's page is the smallest, of 100 strokes.
BENCHMARK(PageDocument)->Arg(VLBench::size(1000, 100))->Arg(7000)->Unit(benchmark::kMillisecond);

}  // namespace
