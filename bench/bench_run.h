#pragma once

#include <cstdint>

namespace VLBench {

// The brief run that keeps the benchmarks from rotting (VELORIN_BENCH_SMOKE set): one iteration
// of the smallest size, no figure meant.
bool smoke();
// A benchmark's fixed iteration count, or one in the brief run.
int64_t iterations(int64_t count);
// A benchmark's size, or the brief run's.
int64_t size(int64_t full, int64_t brief);

// Runs the benchmarks asked for on the command line (after benchmark::Initialize): the exit
// status, not 0 when one of them failed, so that a broken benchmark is seen where it runs.
int runBenchmarks();

}  // namespace VLBench
