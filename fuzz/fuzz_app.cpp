#include "fuzz_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTcpServer>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Every request goes to a proxy where nothing listens, but those to the target's own server.
class LoopbackOnly : public QNetworkProxyFactory {
public:
    explicit LoopbackOnly(quint16 deadProxy) : m_deadProxy(deadProxy) {}
    void allow(quint16 port) { m_allowed = port; }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (m_allowed != 0 && query.peerHostName() == "127.0.0.1" && query.peerPort() == m_allowed)
            return {QNetworkProxy::NoProxy};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", m_deadProxy)};
    }

private:
    quint16 m_deadProxy;
    quint16 m_allowed = 0;
};

LoopbackOnly* g_proxies = nullptr;
// Lives as long as the process: the platform plugin keeps parts of its screens until the end.
QApplication* g_application = nullptr;

// What the last inputs posted is delivered before the leak check at exit: an event or queued call
// still waiting then holds what it carries, which the check would count as lost. How much waits
// depends on the machine's load, not on the input.
void deliver_left_events() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A port of 127.0.0.1 where nothing listens (taken, then let go).
quint16 closed_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

void startFuzzApplication(int* argc, char*** argv, const QJsonObject& settings) {
    char folder[] = "/tmp/velorin-fuzz-app-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    setenv("HOME", folder, 1);
    setenv("XDG_DOCUMENTS_DIR", (std::string(folder) + "/Documents").c_str(), 1);
    setenv("VELORIN_CONFIG_DIR", folder, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_application = new QApplication(*argc, *argv);
    std::atexit(deliver_left_events);
    const QString nowhere = QString("http://127.0.0.1:%1").arg(closed_port());
    QJsonObject config = settings;
    config["server"] = QJsonObject{
        {"file", nowhere}, {"sdk", "ws://127.0.0.1:1"}, {"sdkapi", nowhere}, {"biz", nowhere}};
    std::ofstream(std::string(folder) + "/velorin.json")
        << QJsonDocument(config).toJson().toStdString();
    std::ofstream(std::string(folder) + "/logService.json")
        << R"({"default":{"DebugLevel":3,"OutPut":[]}})";
    g_proxies = new LoopbackOnly(closed_port());
    QNetworkProxyFactory::setApplicationProxyFactory(g_proxies);
}

void allowFuzzServer(quint16 port) {
    g_proxies->allow(port);
}

void settleFuzzApplication(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < ms);
}
