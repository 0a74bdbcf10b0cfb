// Ink pressed on this board to its pixels on another participant's: a second engine in its own
// process (tests/meeting_peer) renders the shared board and reports when each watched point
// first shows ink. Run under xvfb-run -a from the release tree.
#include "bench_run.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_menu_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "support/child_process.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/meeting_board.h"
#include "support/meeting_fixture.h"
#include "support/source_path.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kInkScreen = "PRIMARY";
constexpr int kInkWidth = 2048;
constexpr int kInkHeight = 1280;
constexpr int kInkMouse = 4;
constexpr int kStrokes = 20;
// One message's worth of samples, pressed at a frame's pace: the stroke leaves as one message
// at its release, and the other side replays it at the same pace.
constexpr int kSamples = 10;
constexpr auto kPace = std::chrono::milliseconds(16);
const char* const kTopic = "cccccccc-0000-0000-0000-0000000000b1";
const char* const kRoom = "bench-room";

float sampleX(int j) {
    return 200.0f + 60.0f * static_cast<float>(j);
}
float strokeY(int stroke) {
    return 100.0f + 50.0f * static_cast<float>(stroke);
}
// Between the sixth and the seventh sample: drawn mid-stroke on both sides, never by the tip.
int watchedX() {
    return static_cast<int>(sampleX(5) + 30.0f);
}

double millisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::optional<Clock::time_point> inkedAt(const std::string& line, int stroke) {
    const std::string prefix = "inked " + std::to_string(stroke) + " ";
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    return Clock::time_point(std::chrono::nanoseconds(std::stoll(line.substr(prefix.size()))));
}

// added_ms: how much later the other side shows a point than this side, beyond the protocol's
// own delay: a stroke of one message waits for its last sample before it leaves, so the other
// side starts its replay (at the recorded pace) that much later. The goal is at most one frame.
void BM_InkPressedToPixelsElsewhere(benchmark::State& state) {
    VLTest::GLTestContext gl(true, kInkWidth, kInkHeight);
    if (!gl.isValid()) return state.SkipWithError("no GL");
    VLTest::TempDir dir;
    if (!VLTest::initParticipantEngine(dir)) return state.SkipWithError("engine");
    VLTest::StandIn server;
    VLTest::useStandIn(server);
    VLIO::VelorinService::instance().getSession()->set_limits(VLTest::ampleLimits());
    VLIO::VelorinMenuInterface::setEditMode(0, 0);
    VLIO::VelorinMenuInterface::setInkStyle(0, "#ff000000", 5);
    const char* const sender = "aaaaaaaa-0000-0000-0000-0000000000a1";
    const char* const session = "bbbbbbbb-0000-0000-0000-0000000000a1";
    if (VLIO::VelorinBusinessInterface::login(sender, session) != 0)
        return state.SkipWithError("login");
    VLIO::VelorinBusinessInterface::joinChatRoom(session, kRoom);
    if (!VLTest::joinMeetingBoard(kTopic, kInkScreen, kInkWidth, kInkHeight))
        return state.SkipWithError("join");

    std::string watch;
    for (int i = 0; i < kStrokes; ++i)
        watch += std::to_string(watchedX()) + "," + std::to_string(int(strokeY(i))) + ";";
    VLTest::ChildProcess peer(VLTest::builtProgram("tests/meeting_peer"),
                              {server.portText(), "aaaaaaaa-0000-0000-0000-0000000000b1",
                               "bbbbbbbb-0000-0000-0000-0000000000b1", kTopic, kRoom, watch});
    if (!peer.waitForText("ready")) return state.SkipWithError("peer not ready");

    std::vector<double> added;
    int stroke = 0;
    int time = 1000;
    for (auto _ : state) {
        if (stroke == kStrokes) return state.SkipWithError("more iterations than watched points");
        const float y = strokeY(stroke);
        const auto start = Clock::now();
        std::optional<Clock::time_point> shownHere;
        for (int j = 0; j < kSamples; ++j) {
            std::this_thread::sleep_until(start + j * kPace);
            const int phase = j == 0 ? 0 : j < kSamples - 1 ? 1 : 2;
            VLIO::VelorinRenderInterface::handleInput(kInkScreen, kInkMouse, phase, 1,
                                                      (sampleX(j) - 1.0f) / kInkWidth,
                                                      (y + 1.0f) / kInkHeight, 0.5f, time, 0.0);
            time += static_cast<int>(kPace.count());
            VLIO::VelorinRenderInterface::render(kInkScreen);
            if (!shownHere && gl.pixel(watchedX(), static_cast<int>(y))[0] < 128)
                shownHere = Clock::now();
        }
        const auto released = Clock::now();
        std::optional<Clock::time_point> shownThere;
        const bool arrived = peer.waitForLine([&](const std::string& line) {
            shownThere = inkedAt(line, stroke);
            return shownThere.has_value();
        });
        if (!arrived || !shownHere) return state.SkipWithError("ink not shown");
        const double held = millisBetween(start, released);
        added.push_back(millisBetween(*shownHere, *shownThere) - held);
        state.SetIterationTime(millisBetween(start, *shownThere) / 1000.0);
        ++stroke;
    }
    peer.finish();
    std::sort(added.begin(), added.end());
    state.counters["added_ms_median"] = added[added.size() / 2];
    state.counters["added_ms_max"] = added.back();
    VLIO::VelorinRenderInterface::releaseScreen(kInkScreen);
    VLIO::VelorinBusinessInterface::leaveTopic(kTopic);
    VLIO::VelorinRenderInterface::releaseRenderer();
    VLIO::VelorinBusinessInterface::logout();
}
BENCHMARK(BM_InkPressedToPixelsElsewhere)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(kStrokes));

}  // namespace
