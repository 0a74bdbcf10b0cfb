// The front-end's first answer while the board's server holds the join: a whole program, its
// front-end's stand-in asking for the session data right after its entry request, against the
// meeting service's stand-in that holds the join's answer. first_answer_ms is printed beside its
// goal; the tests only check that some answer comes while the join is held.
#include "bench_run.h"

#include "app/app_fixture.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/stand_in.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// How long the board's server holds its answer to the join: far longer than the answer's goal,
// so that the answer comes while the join is held.
constexpr int kHeldJoinMs = 8000;
// What the front-end waits for an answer at the most before its script fails.
constexpr int kAnswerDeadlineMs = 60000;
constexpr const char* kAnswered = "first answer ";

// The answer's wait in milliseconds as the front-end told it; -1 when it did not.
long first_answer_ms(const VLTest::ProgramRun& run) {
    const std::string out = run.out();
    const size_t at = out.find(kAnswered);
    return at == std::string::npos
               ? -1
               : std::stol(out.substr(at + std::char_traits<char>::length(kAnswered)));
}

void HeldEntryFirstAnswer(benchmark::State& state) {
    constexpr double kGoalMs = 250;
    VLTest::PrivateDisplay display(1);
    if (display.name().isEmpty()) return state.SkipWithError("no Xvfb");
    VLTest::StandIn service;
    service.overrideHttp("/Velorin/meeting/join", std::nullopt, kHeldJoinMs);
    VLTest::ProgramSetup setup;
    setup.awaitEntry = false;
    setup.afterEntering = QString(R"({"send": {"method": "load_session_data"}})"
                                  "\n"
                                  R"({"expect": "on_session_data_loaded", "within": %1})"
                                  "\n"
                                  R"({"last_wait": "first answer"})"
                                  "\n"
                                  R"({"sleep": 600000})")
                              .arg(kAnswerDeadlineMs);
    std::vector<double> millis;
    for (auto _ : state) {
        const auto run = VLTest::start_program(service, display.name(), "held-host", "held", setup);
        long answered = -1;
        VLTest::wait_until(
            [&] {
                answered = first_answer_ms(*run);
                return answered >= 0 || run->out().find("script failed") != std::string::npos;
            },
            kAnswerDeadlineMs + 60000);
        if (answered < 0) return state.SkipWithError("no answer while the join was held");
        if (answered >= kHeldJoinMs)
            return state.SkipWithError("answered only once the join ended");
        millis.push_back(static_cast<double>(answered));
    }
    std::sort(millis.begin(), millis.end());
    state.counters["first_answer_ms"] = millis[millis.size() / 2];
    state.counters["first_answer_ms_max"] = millis.back();
    state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(HeldEntryFirstAnswer)->Unit(benchmark::kMillisecond)->Iterations(VLBench::iterations(5));

}  // namespace
