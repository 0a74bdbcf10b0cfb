// The parse of a long flat array, as a short packed message can hold one: its items_per_second
// (objects parsed a second) stays flat from a thousand objects to a million, where a cost that
// grew with the square of the count once took hours.
#include "bench_run.h"

#include "core/json_parse.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kElements[] = {"{}", R"({"a":{}})", "[[]]"};

std::string flat_array(const std::string& element, int64_t count) {
    std::string text = "[";
    for (int64_t i = 0; i < count; ++i) text += (i ? "," : "") + element;
    return text + "]";
}

void JsonParseFlatArray(benchmark::State& state) {
    const int64_t count = state.range(1);
    const std::string text = flat_array(kElements[state.range(0)], count);
    for (auto _ : state) benchmark::DoNotOptimize(VLCore::parseJson(text));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(JsonParseFlatArray)
    ->ArgNames({"element", "objects"})
    ->Args({0, 1000})
    ->Args({0, 1000000})
    ->Args({1, 1000})
    ->Args({1, 100000})
    ->Args({2, 1000})
    ->Args({2, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
