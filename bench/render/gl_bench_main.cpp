#include "bench_run.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

// The benchmarks draw with a real OpenGL ES context, as the canvas does.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    return VLBench::runBenchmarks();
}
