#include "bench_run.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// One QApplication for the benchmarks that show widgets, asking for OpenGL ES as the program does.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    return VLBench::runBenchmarks();
}
