// A page turn at a meeting service stand-in that keeps the boards: one session has drawn 1,000
// strokes on the first page and turned to a second one; the time from its turn back to the other
// session holding the first page whole, its document read into a page with every stroke in the
// page's layer (arrival_ms of it until the document's message reached that session). Drawn at a
// pen's pace, the strokes took 144 ms each: replayed stroke by stroke, the page would take their
// whole drawing time to come back.
#include "bench_run.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/number_text.h"
#include "session/message_codec.h"
#include "session/paced_stroke.h"
#include "session/session.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/meeting_fixture.h"
#include "support/stand_in.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

using mardusk::whiteboard::service::session;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace service = mardusk::whiteboard::service;

const char* const kTopic = "topic-1";
constexpr int kStrokes = 1000;
// The drawer's account: the service relays a page request only under its sender's own account.
const std::string kDrawerAccount = VLTest::idText(999);

std::string pageRequest(int pageNo) {
    return json{{"packetType", 11},
                {"_id", VLTest::idText(5000 + pageNo)},
                {"isFragment", false},
                {"hasMoreData", false},
                {"senderId", kDrawerAccount},
                {"CommandCode", 9},
                {"CommandParameter", std::to_string(pageNo)}}
        .dump();
}

// The page documents the viewer received: the number of the last one, and when a first page
// came whole, read into a page.
class Viewer {
public:
    // True: a board message, taken here; the others are the session's own.
    bool receive(const std::string& text) {
        constexpr int kBoardSync = 3;
        constexpr int kPagePacket = 4;
        const auto arrived = Clock::now();
        const json frame = VLCore::parseJson(text);
        if (frame.at("messageDefine").at("type") != kBoardSync) return false;
        const json action =
            VLCore::parseJson(service::decompress_message(frame.at("data").get<std::string>()));
        if (action.value("packetType", 0) != kPagePacket) return true;
        const int pageNo = action.value("pageNo", 0);
        size_t strokes = 0;
        if (pageNo == 1) {
            VLCore::DataModel::Page page;
            page.fromJson(VLCore::JsonData(action));
            strokes = page.getMarkableLayer()->getStrokes().size();
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown = pageNo;
        m_strokes = strokes;
        m_arrived = arrived;
        m_at = Clock::now();
        m_changed.notify_all();
        return true;
    }

    // When the page of that number and at least that many strokes came, and when it was read;
    // nothing after 30 s.
    std::optional<std::pair<Clock::time_point, Clock::time_point>> waitFor(int pageNo,
                                                                           size_t strokes) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::seconds(30),
                                [&] { return m_shown == pageNo && m_strokes >= strokes; }))
            return std::nullopt;
        return std::make_pair(m_arrived, m_at);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_shown = 0;
    size_t m_strokes = 0;
    Clock::time_point m_arrived;
    Clock::time_point m_at;
};

void BM_PageTurnToThousandStrokes(benchmark::State& state) {
    VLTest::StandInSetup setup;
    setup.rememberBoards = true;
    VLTest::StandIn server(setup);
    VLTest::useStandIn(server);
    Viewer viewer;
    session drawer;
    session other;
    other.connection()->set_on_message([&](const std::string& text) {
        if (!viewer.receive(text)) other.receive(text);
    });
    drawer.login(kDrawerAccount, VLTest::idText(1001), "");
    other.login(VLTest::idText(998), VLTest::idText(1002), "");
    drawer.join_room(kTopic);
    other.join_room(kTopic);
    if (!drawer.registered() || !other.registered())
        return state.SkipWithError("sessions did not register");
    for (int i = 1; i <= kStrokes; ++i) drawer.send_action(pacedStroke(i));

    double arrival = 0;
    for (auto _ : state) {
        drawer.send_action(pageRequest(2));
        if (!viewer.waitFor(2, 0)) return state.SkipWithError("no second page");
        const auto turned = Clock::now();
        drawer.send_action(pageRequest(1));
        const auto whole = viewer.waitFor(1, kStrokes);
        if (!whole) return state.SkipWithError("the first page did not come whole");
        arrival += std::chrono::duration<double>(whole->first - turned).count();
        state.SetIterationTime(std::chrono::duration<double>(whole->second - turned).count());
    }
    other.connection()->clear_callbacks();
    // Until the document reached the other session; the rest is reading it.
    state.counters["arrival_ms"] =
        benchmark::Counter(arrival * 1000, benchmark::Counter::kAvgIterations);
    state.counters["drawn_s"] = kStrokes * kStrokeReplaySeconds;
}
BENCHMARK(BM_PageTurnToThousandStrokes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(5));

}  // namespace
