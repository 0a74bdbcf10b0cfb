// A 10-sample drawing message from one session's send_action, through the meeting service's
// stand-in, to another session's dispatch: latency of one message and messages per second.
// Beside them, the floor: two bare Beast clients on the same stand-in that pack, send, receive
// and unpack the same message on the bench's own threads. Last, received ink over loopback.
#include "bench_run.h"
#include "receiving_board.h"

#include "core/json_parse.h"
#include "core/number_text.h"
#include "networking/transfer_client.h"
#include "session/message_codec.h"
#include "session/paced_stroke.h"
#include "session/session.h"
#include "session/wire_escape.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/meeting_fixture.h"
#include "support/stand_in.h"

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using mardusk::whiteboard::service::session;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace service = mardusk::whiteboard::service;

const char* const kRelayTopic = "topic-1";
// The service relays an action only under its sender's own account: the paced strokes' sender.
const std::string kSenderAccount = VLTest::idText(999);
const char* const kSenderSession = "bbbbbbbb-0000-0000-0000-000000000001";
const char* const kReceiverAccount = "aaaaaaaa-0000-0000-0000-000000000002";
const char* const kReceiverSession = "bbbbbbbb-0000-0000-0000-000000000002";

std::string drawingMessage() {
    std::ostringstream text;
    text
        << R"({"_id":"0f3c2a9e-6b1d-4c8e-9a57-2d4e6f8a1b3c","packetType":11,"actionType":1,)"
        << R"("meetingId":"7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","pageId":"5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9",)"
        << R"("senderId":")" << kSenderAccount << R"(",)"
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

// Two sessions in one topic of a stand-in. The receiver's messages go to a handler first, then
// to its own dispatch unless the handler took them; it counts them and notes when the last one
// was done.
class Meeting {
public:
    // True: the message is taken.
    using Handler = std::function<bool(const std::string&)>;

    explicit Meeting(Handler handler = [](const std::string&) { return false; }) {
        VLTest::useStandIn(m_server);
        m_sender = std::make_shared<session>();
        m_receiver = std::make_shared<session>();
        m_receiver->connection()->set_on_message([this, handler](const std::string& text) {
            if (!handler(text)) m_receiver->receive(text);
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_delivered;
            m_lastDone = std::chrono::steady_clock::now();
            m_arrived.notify_all();
        });
        m_sender->login(kSenderAccount, kSenderSession, "");
        m_receiver->login(kReceiverAccount, kReceiverSession, "");
        m_sender->join_room(kRelayTopic);
        m_receiver->join_room(kRelayTopic);
        m_ready = m_sender->registered() && m_receiver->registered();
    }
    ~Meeting() { m_receiver->connection()->clear_callbacks(); }

    bool ready() const { return m_ready; }
    session& sender() { return *m_sender; }
    // The sender's link goes, as when its network drops: what it sends until it logs in again is
    // held. False when its session did not notice within 20 s.
    bool dropSender() {
        m_server.drop(kSenderSession);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_sender->registered()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool loginSender() { return m_sender->login(kSenderAccount, kSenderSession, "") == 0; }
    size_t delivered() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_delivered;
    }
    // When the receiver was done with the count-th message, or nothing after 20 s.
    std::optional<std::chrono::steady_clock::time_point> waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_arrived.wait_for(lock, std::chrono::seconds(20),
                                [&] { return m_delivered >= count; }))
            return std::nullopt;
        return m_lastDone;
    }

private:
    VLTest::StandIn m_server;
    std::shared_ptr<session> m_sender;
    std::shared_ptr<session> m_receiver;
    bool m_ready = false;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    size_t m_delivered = 0;
    std::chrono::steady_clock::time_point m_lastDone;
};

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Up to the end of the receiver's dispatch, not to the bench's thread waking after it.
void BM_DrawingMessageLatency(benchmark::State& state) {
    Meeting meeting;
    if (!meeting.ready()) return state.SkipWithError("sessions did not register");
    const std::string message = drawingMessage();
    for (auto _ : state) {
        const size_t before = meeting.delivered();
        const auto start = std::chrono::steady_clock::now();
        meeting.sender().send_action(message);
        const auto done = meeting.waitFor(before + 1);
        if (!done) return state.SkipWithError("message lost");
        state.SetIterationTime(secondsBetween(start, *done));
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
BENCHMARK(BM_DrawingMessagesPerSecond)
    ->Arg(VLBench::size(1000, 10))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A participant without the session: one WebSocket on the bench's thread, registered and in the
// topic as the session would be, under the account its messages name as their sender.
class BareClient {
public:
    // Longer than any message takes on a loaded machine: a read that waits more has lost it.
    static constexpr std::chrono::seconds kReadLimit{20};

    BareClient(const VLTest::StandIn& server, const std::string& account,
               const std::string& sessionId)
        : m_sessionId(sessionId) {
        asio::ip::tcp::resolver resolver(m_io);
        asio::connect(m_ws.next_layer(), resolver.resolve("127.0.0.1", server.portText()));
        m_ws.handshake("127.0.0.1:" + server.portText(), "/websocket");
        m_ws.text(true);
        m_ws.write(asio::buffer(service::register_frame(sessionId, account)));
        m_registered = read().has_value();
        mardusk::whiteboard::networking::transfer_client().get_string(
            "http://127.0.0.1:" + server.portText() + "/Velorin/meeting/join?sessionId=" +
            service::percent_encode(sessionId) + "&topicId=" + kRelayTopic);
    }

    bool registered() const { return m_registered; }
    void send(const std::string& action) {
        m_ws.write(asio::buffer(service::sync_action_frame(service::json_escape(kRelayTopic),
                                                           service::json_escape(m_sessionId),
                                                           service::compress_message(action))));
    }
    // The payload of the next message; nothing when none came within the limit.
    std::optional<std::string> receive() {
        const auto text = read();
        if (!text) return std::nullopt;
        const nlohmann::json frame = VLCore::parseJson(*text);
        return service::decompress_message(frame.at("data").get<std::string>());
    }

private:
    // A read with a deadline: the connection is closed when nothing came in time.
    std::optional<std::string> read() {
        m_buffer.clear();
        std::optional<beast::error_code> result;
        m_ws.async_read(m_buffer, [&](beast::error_code error, size_t) { result = error; });
        m_io.restart();
        m_io.run_for(kReadLimit);
        if (!result) {
            beast::error_code ignored;
            m_ws.next_layer().close(ignored);
            m_io.restart();
            m_io.run();
            return std::nullopt;
        }
        if (*result) return std::nullopt;
        return beast::buffers_to_string(m_buffer.data());
    }

    std::string m_sessionId;
    asio::io_context m_io;
    beast::websocket::stream<asio::ip::tcp::socket> m_ws{m_io};
    beast::flat_buffer m_buffer;
    bool m_registered = false;
};

void BM_BareDrawingMessageLatency(benchmark::State& state) {
    VLTest::StandIn server;
    BareClient sender(server, kSenderAccount, kSenderSession);
    BareClient receiver(server, kReceiverAccount, kReceiverSession);
    if (!sender.registered() || !receiver.registered())
        return state.SkipWithError("clients did not register");
    const std::string message = drawingMessage();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sender.send(message);
        const auto received = receiver.receive();
        if (!received) return state.SkipWithError("message lost");
        if (received->size() != message.size()) return state.SkipWithError("garbled");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareDrawingMessageLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareDrawingMessagesPerSecond(benchmark::State& state) {
    VLTest::StandIn server;
    BareClient sender(server, kSenderAccount, kSenderSession);
    BareClient receiver(server, kReceiverAccount, kReceiverSession);
    if (!sender.registered() || !receiver.registered())
        return state.SkipWithError("clients did not register");
    const std::string message = drawingMessage();
    const auto burst = state.range(0);
    for (auto _ : state) {
        bool lost = false;
        std::thread reader([&] {
            for (int64_t i = 0; i < burst && !lost; ++i) lost = !receiver.receive();
        });
        for (int64_t i = 0; i < burst; ++i) sender.send(message);
        reader.join();
        if (lost) return state.SkipWithError("messages lost");
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_BareDrawingMessagesPerSecond)
    ->Arg(VLBench::size(1000, 10))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Received ink over loopback: a participant's strokes through the stand-in into this engine's
// session connection, the remote chain and the executor pool's worker onto a page. The protocol
// paces a stroke's samples by their times: what the road adds is the time beyond that.

// The receiving engine's board behind a meeting whose receiver hands the payload of each board
// message to the board's remote chain, as its dispatch does.
class RemoteInk {
public:
    RemoteInk()
        : m_board(VLTest::idText(999), true), m_meeting([this](const std::string& text) {
              constexpr int kBoardSync = 3;
              const nlohmann::json frame = VLCore::parseJson(text);
              if (frame.at("messageDefine").at("type") != kBoardSync) return false;
              m_board.receive(service::decompress_message(frame.at("data").get<std::string>()));
              std::lock_guard<std::mutex> guard(m_lock);
              ++m_received;
              m_lastArrival = std::chrono::steady_clock::now();
              return true;
          }) {
        m_board.startWorker();
    }

    bool ready() { return m_meeting.ready(); }
    Meeting& meeting() { return m_meeting; }
    void send(int stroke) {
        m_meeting.sender().send_action(pacedStroke(stroke));
        ++m_sent;
    }
    // Until the strokes sent so far are all on the board: when the last one reached the hub,
    // or nothing when that takes a minute.
    std::optional<std::chrono::steady_clock::time_point> waitDrawn() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::optional<std::chrono::steady_clock::time_point> arrived;
        while (!arrived || m_board.pending() > 0) {
            if (std::chrono::steady_clock::now() > limit) return std::nullopt;
            if (!arrived) {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_received >= m_sent) arrived = m_lastArrival;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return arrived;
    }

private:
    VLBench::ReceivingBoard m_board;
    Meeting m_meeting;
    size_t m_sent = 0;
    // The board messages that reached the board, and when the last one did.
    std::mutex m_lock;
    size_t m_received = 0;
    std::chrono::steady_clock::time_point m_lastArrival;
};

// From the send of one whole stroke to its last sample on the board. On average per stroke:
// arrival_ms until it reached the hub (its first sample is drawn in the pool's next pass), and
// added_ms beyond the stroke's own 144 ms of pacing.
void BM_RemoteInkDelay(benchmark::State& state) {
    RemoteInk ink;
    if (!ink.ready()) return state.SkipWithError("sessions did not register");
    int strokes = 0;
    double arrival = 0;
    double added = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ink.send(++strokes);
        const auto arrived = ink.waitDrawn();
        if (!arrived) return state.SkipWithError("stroke not drawn");
        const double elapsed = secondsBetween(start, std::chrono::steady_clock::now());
        arrival += secondsBetween(start, *arrived);
        added += elapsed - kStrokeReplaySeconds;
        state.SetIterationTime(elapsed);
    }
    for (const auto& [name, total] : {std::pair("arrival_ms", arrival), {"added_ms", added}})
        state.counters[name] = benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RemoteInkDelay)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(30));

// A backlog of strokes sent at once: behind a backlog a replay gives up its pace, so the board
// catches up in less than the sum of their replays. drain_over_replay is the time taken over
// that sum.
void BM_RemoteInkBacklog(benchmark::State& state) {
    RemoteInk ink;
    if (!ink.ready()) return state.SkipWithError("sessions did not register");
    const auto backlog = int(state.range(0));
    int strokes = 0;
    double ratio = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < backlog; ++i) ink.send(++strokes);
        if (!ink.waitDrawn()) return state.SkipWithError("strokes not drawn");
        const double elapsed = secondsBetween(start, std::chrono::steady_clock::now());
        ratio += elapsed / (backlog * kStrokeReplaySeconds);
        state.SetIterationTime(elapsed);
    }
    state.counters["drain_over_replay"] =
        benchmark::Counter(ratio, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RemoteInkBacklog)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(3));

// A participant's link goes while it draws (the argument) strokes, which its session holds; from
// the link's return (its login again) to the other participant's board holding every one of
// them. arrival_ms: until the last one reached that board's hub. Drawn at a pen's pace they took
// drawn_s.
void BM_HeldStrokesAfterTheLinkReturns(benchmark::State& state) {
    RemoteInk ink;
    if (!ink.ready()) return state.SkipWithError("sessions did not register");
    const auto held = int(state.range(0));
    int strokes = 0;
    double arrival = 0;
    for (auto _ : state) {
        if (!ink.meeting().dropSender()) return state.SkipWithError("the link did not go");
        for (int i = 0; i < held; ++i) ink.send(++strokes);
        const auto start = std::chrono::steady_clock::now();
        if (!ink.meeting().loginSender()) return state.SkipWithError("no login again");
        const auto arrived = ink.waitDrawn();
        if (!arrived) return state.SkipWithError("strokes not drawn");
        arrival += secondsBetween(start, *arrived);
        state.SetIterationTime(secondsBetween(start, std::chrono::steady_clock::now()));
    }
    state.counters["arrival_ms"] =
        benchmark::Counter(arrival * 1000, benchmark::Counter::kAvgIterations);
    state.counters["drawn_s"] = held * kStrokeReplaySeconds;
}
BENCHMARK(BM_HeldStrokesAfterTheLinkReturns)
    ->Arg(VLBench::size(4000, 40))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(3));

}  // namespace
