// What one hostile board message costs the thread that receives it: the wall time of the
// session's receive (decode, remote chain, action hub), or of the remote chain alone after a
// plain JSON parse, and how far the process's peak RSS grows. The peak only ever grows: run one
// case per process, e.g. --benchmark_filter='HostileReceive/drawing_100k/'.
#include "core/datamodel/page.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "io/velorin_service.h"
#include "session/message_codec.h"
#include "session/session.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/hostile_messages.h"
#include "support/source_path.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <functional>

using namespace VLCore;

namespace {

constexpr size_t kHostileSampleCount = 100000;

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The shipped remote chain, with the executor pool running and a page shown, as on a board.
void startEngine(const VLTest::TempDir& dir) {
    static const bool started = [&dir] {
        VLIO::VelorinService::instance().setConfig(
            "RemoteInputChain", VLTest::sourcePath("config/remoteInputChain.json").c_str());
        VLTest::initEngine(dir, R"({"default":{"DebugLevel":2,"OutPut":[]},)"
                                R"("session":{"DebugLevel":2,"OutPut":[]}})");
        DataHub::instance()->createTopic("meeting");
        return DataHub::instance()->getTopic()->setPage(std::make_shared<DataModel::Page>());
    }();
    (void)started;
}

void measure(benchmark::State& state, const std::function<void()>& run) {
    const long before = peakRssKb();
    for (auto _ : state) run();
    state.counters["peak_rss_growth_MB"] = double(peakRssKb() - before) / 1024.0;
}

std::string drawingOf100kSamples() {
    return VLTest::sequenceMessage(1, VLTest::idText(2), kHostileSampleCount);
}

// The largest drawing a board takes: what the limit still lets through.
std::string drawingAtTheLimit() {
    return VLTest::sequenceMessage(1, VLTest::idText(2), 10000);
}

std::string zerosFillingAPayload() {
    return VLTest::drawingOfZeros(VLTest::idText(2), mardusk::whiteboard::service::kMaxMessageSize);
}

// The message is made inside the case: the peak it takes to make it must come before the count.
void HostileReceive(benchmark::State& state, std::string (*message)()) {
    VLTest::TempDir dir;
    startEngine(dir);
    const std::string frame = VLTest::boardFrame(message());
    mardusk::whiteboard::service::session receiver;
    state.counters["frame_KB"] = double(frame.size()) / 1024.0;
    measure(state, [&] { receiver.receive(frame); });
}

// The remote chain from the action filter on: the JSON filter's own parse left out.
void HostileChainAfterPlainParse(benchmark::State& state, int packetType) {
    VLTest::TempDir dir;
    startEngine(dir);
    const std::string text =
        VLTest::sequenceMessage(packetType, VLTest::idText(2), kHostileSampleCount);
    const auto remoteFilter = DataHub::instance()->getRemoteInputChain()->first()->getNext();
    measure(state, [&] {
        JsonData parsed(nlohmann::json::parse(text));
        try {
            remoteFilter->process(&parsed);
        } catch (const std::exception&) {
        }
    });
}

BENCHMARK_CAPTURE(HostileReceive, drawing_100k, drawingOf100kSamples)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(HostileReceive, drawing_10k, drawingAtTheLimit)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(HostileReceive, zeros_16MiB, zerosFillingAPayload)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(HostileChainAfterPlainParse, drawing_100k, 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(HostileChainAfterPlainParse, selection_100k, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(HostileChainAfterPlainParse, manipulation_100k, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(HostileChainAfterPlainParse, eraser_100k, 15)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
