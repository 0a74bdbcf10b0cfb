#include "bench_run.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace VLBench {

namespace {

// The console's report, in colour on a terminal only, noting any run that stopped with an error.
class FailureNoting : public benchmark::ConsoleReporter {
public:
    FailureNoting() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) m_failed = true;
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

}  // namespace

bool smoke() {
    return std::getenv("VELORIN_BENCH_SMOKE") != nullptr;
}

int64_t iterations(int64_t count) {
    return smoke() ? 1 : count;
}

int64_t size(int64_t full, int64_t brief) {
    return smoke() ? brief : full;
}

int runBenchmarks() {
    FailureNoting reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A filter that matches nothing is a broken smoke run too.
    return reporter.failed() || ran == 0 ? 1 : 0;
}

}  // namespace VLBench
