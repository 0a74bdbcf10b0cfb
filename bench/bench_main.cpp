/*
 * Runs the registered benchmarks from the command line, exiting with 1 on unrecognised arguments.
 */
#include "bench_run.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    return VLBench::runBenchmarks();
}
