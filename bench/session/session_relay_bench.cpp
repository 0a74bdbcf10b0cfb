// A 10-sample drawing message from one session's send_action, through the meeting service's
// stand-in, to another session's dispatch: latency of one message and messages per second.
#include "session/session.h"
#include "support/meeting_fixture.h"
#include "support/stand_in.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

using mardusk::whiteboard::service::session;

std::string drawingMessage() {
    std::ostringstream text;
    text
        << R"({"_id":"0f3c2a9e-6b1d-4c8e-9a57-2d4e6f8a1b3c","packetType":11,"actionType":1,)"
        << R"("meetingId":"7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","pageId":"5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9",)"
        << R"("senderId":"aaaaaaaa-0000-0000-0000-000000000001",)"
        << R"("sessionId":"bbbbbbbb-0000-0000-0000-000000000001","hasMoreData":false,)"
        << R"("penStyle":{"color":"#ff2060c0","width":4.000000},"samples":[)";
    for (int i = 0; i < 10; ++i) {
        if (i) text << ",";
        text << R"({"type":)"
             << (i == 0   ? 0
                 : i == 9 ? 2
                          : 1)
             << R"(,"x":)" << 100.5 + i * 3.25 << R"(,"y":)" << 200.25 + i * 1.5
             << R"(,"pressure":0.500000,"time":)" << i * 16 << "}";
    }
    text << "]}";
    return text.str();
}

// Two sessions in one topic of a stand-in; the receiver counts what it dispatched.
class Meeting {
public:
    Meeting() {
        VLTest::useStandIn(m_server);
        m_sender = std::make_shared<session>();
        m_receiver = std::make_shared<session>();
        m_receiver->connection()->set_on_message([this](const std::string& text) {
            m_receiver->receive(text);
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_delivered;
            m_arrived.notify_all();
        });
        m_sender->login("aaaaaaaa-0000-0000-0000-000000000001",
                        "bbbbbbbb-0000-0000-0000-000000000001", "");
        m_receiver->login("aaaaaaaa-0000-0000-0000-000000000002",
                          "bbbbbbbb-0000-0000-0000-000000000002", "");
        m_sender->join_room("topic-1");
        m_receiver->join_room("topic-1");
        m_ready = m_sender->registered() && m_receiver->registered();
    }
    ~Meeting() { m_receiver->connection()->clear_callbacks(); }

    bool ready() const { return m_ready; }
    session& sender() { return *m_sender; }
    size_t delivered() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_delivered;
    }
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_arrived.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return m_delivered >= count; });
    }

private:
    VLTest::StandIn m_server;
    std::shared_ptr<session> m_sender;
    std::shared_ptr<session> m_receiver;
    bool m_ready = false;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    size_t m_delivered = 0;
};

void BM_DrawingMessageLatency(benchmark::State& state) {
    Meeting meeting;
    if (!meeting.ready()) return state.SkipWithError("sessions did not register");
    const std::string message = drawingMessage();
    for (auto _ : state) {
        const size_t before = meeting.delivered();
        const auto start = std::chrono::steady_clock::now();
        meeting.sender().send_action(message);
        if (!meeting.waitFor(before + 1)) return state.SkipWithError("message lost");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawingMessageLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrawingMessagesPerSecond(benchmark::State& state) {
    Meeting meeting;
    if (!meeting.ready()) return state.SkipWithError("sessions did not register");
    const std::string message = drawingMessage();
    const auto burst = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        const size_t before = meeting.delivered();
        for (size_t i = 0; i < burst; ++i) meeting.sender().send_action(message);
        if (!meeting.waitFor(before + burst)) return state.SkipWithError("messages lost");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawingMessagesPerSecond)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
