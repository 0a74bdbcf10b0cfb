// Round trip of the host link: the front-end sends "load_session_data" and waits for the event
// frame, against the program's own server in this process. Reports the median and the 99th
// percentile of single round trips as counters.
#include "bench_run.h"
#include "event_wait.h"
#include "service/ipc_service.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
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

void HostLinkRoundTrip(benchmark::State& state) {
    QWebSocket client;
    int received = 0;
    QObject::connect(&client, &QWebSocket::textMessageReceived,
                     [&](const QString&) { ++received; });
    client.open(
        QUrl(QString("ws://127.0.0.1:%1").arg(mardusk::velorin::service::ipc_service::port())));
    if (!VLBench::processEventsUntil(
            [&] { return client.state() == QAbstractSocket::ConnectedState; }))
        return state.SkipWithError("the host link did not take the client");

    std::vector<double> micros;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int before = received;
        client.sendTextMessage(R"({"method":"load_session_data"})");
        if (!VLBench::processEventsUntil([&] { return received != before; }))
            return state.SkipWithError("no answer");
        micros.push_back(clock.nsecsElapsed() / 1000.0);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    client.close();
    VLBench::processEventsUntil(
        [&] { return client.state() == QAbstractSocket::UnconnectedState; });
}
BENCHMARK(HostLinkRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(VLBench::iterations(2000));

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
