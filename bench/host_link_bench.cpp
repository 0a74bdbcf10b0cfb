// Round trip of the host link: the front-end sends "load_session_data" and waits for the event
// frame, against the program's own server in this process. Reports the median and the 99th
// percentile of single round trips as counters, and the answer that follows a flood of requests
// to speak beside its goal.
#include "bench_run.h"
#include "event_wait.h"
#include "service/ipc_service.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

quint16 free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The front-end's client of the program's host link, counting the frames it receives.
class HostLinkClient {
public:
    HostLinkClient() {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                         [this](const QString&) { ++received; });
        m_socket.open(
            QUrl(QString("ws://127.0.0.1:%1").arg(mardusk::velorin::service::ipc_service::port())));
        VLBench::processEventsUntil(
            [this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }
    ~HostLinkClient() {
        m_socket.close();
        VLBench::processEventsUntil(
            [this] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QString& frame) { m_socket.sendTextMessage(frame); }

    int received = 0;

private:
    QWebSocket m_socket;
};

void HostLinkRoundTrip(benchmark::State& state) {
    HostLinkClient client;
    int& received = client.received;
    if (!client.connected()) return state.SkipWithError("the host link did not take the client");

    std::vector<double> micros;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int before = received;
        client.send(R"({"method":"load_session_data"})");
        if (!VLBench::processEventsUntil([&] { return received != before; }))
            return state.SkipWithError("no answer");
        micros.push_back(clock.nsecsElapsed() / 1000.0);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(HostLinkRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(VLBench::iterations(2000));

// The front-end's requests to speak as a hostile one floods them: frames from a handful of
// accounts, then one frame naming 100,000 accounts, all sent at once; then "load_session_data".
// answer_ms: how long its answer took after the flood was sent; the goal is a second.
void HostLinkAnswerAfterRequestsFlood(benchmark::State& state) {
    constexpr double kGoalMs = 1000;
    const int frames = static_cast<int>(VLBench::size(16000, 100));
    const int counterIds = static_cast<int>(VLBench::size(100000, 1000));
    QStringList flood;
    for (int i = 0; i < frames; ++i)
        flood << QString(R"({"method":"handle_req_for_presenter","params":{"actionValue":%1,)"
                         R"("counterIds":["asker-%2"]}})")
                     .arg(i)
                     .arg(i % 5);
    QJsonArray ids;
    for (int i = 0; i < counterIds; ++i) ids.append(QString("counter-%1").arg(i));
    flood << QString::fromUtf8(
        QJsonDocument(QJsonObject{{"method", "handle_req_for_presenter"},
                                  {"params", QJsonObject{{"actionValue", 1}, {"counterIds", ids}}}})
            .toJson(QJsonDocument::Compact));

    HostLinkClient client;
    if (!client.connected()) return state.SkipWithError("the host link did not take the client");
    std::vector<double> millis;
    for (auto _ : state) {
        for (const QString& frame : flood) client.send(frame);
        QElapsedTimer clock;
        clock.start();
        const int before = client.received;
        client.send(R"({"method":"load_session_data"})");
        if (!VLBench::processEventsUntil([&] { return client.received != before; }, 120000))
            return state.SkipWithError("no answer after the flood");
        millis.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(millis.begin(), millis.end());
    state.counters["answer_ms"] = millis[millis.size() / 2];
    state.counters["answer_ms_max"] = millis.back();
    state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(HostLinkAnswerAfterRequestsFlood)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(5));

}  // namespace

int main(int argc, char** argv) {
    // The program's data folders and configuration in folders of their own.
    VLTest::TempDir home, config, work;
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    setenv("VELORIN_CONFIG_DIR", config.path().c_str(), 1);
    if (chdir(work.path().c_str()) != 0) return 1;
    QApplication application(argc, argv);
    setenv("VELORIN_HOST_LINK_PORT", std::to_string(free_port()).c_str(), 1);
    if (!mardusk::velorin::service::ipc_service::instance()->listen()) return 1;
    benchmark::Initialize(&argc, argv);
    return VLBench::runBenchmarks();
}
