#include "app/app_fixture.h"

#include "support/source_path.h"
#include "util/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QThread>

#include <cstdlib>

// Placed in the global namespace, where QString lives, so that GoogleTest finds it by argument
// lookup and prints readable text on a failure.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QJsonObject& object, std::ostream* out) {
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

namespace VLTest {

namespace {

// Registered before main runs, so it is set up before the first test.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(&AppWorld::get());

void write_text(const QString& path, const QString& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

}  // namespace

AppWorld& AppWorld::get() {
    // Owned by GoogleTest once registered.
    static auto* world = new AppWorld;
    return *world;
}

void AppWorld::choose_host_link_port() {
    m_port = free_port();
    setenv("VELORIN_HOST_LINK_PORT", std::to_string(m_port).c_str(), 1);
}

void AppWorld::SetUp() {
    setenv("HOME", m_home.path().c_str(), 1);
    // No test mutes the desktop's own speaker: the sound server is one a test starts, or none.
    setenv("PULSE_SERVER", ("unix:" + m_home.path() + "no-sound-server").c_str(), 1);
    // XDG_CONFIG_HOME would take precedence over HOME, so an inherited value could lead out of the
    // test home.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("VELORIN_CONFIG_DIR", m_config.path().c_str(), 1);
    choose_host_link_port();

    // Started before the configuration is written, since its port goes into all four addresses
    // there; one arg call fills every %1.
    m_standIn = std::make_unique<StandIn>();
    const QString server = QString("127.0.0.1:%1").arg(m_standIn->port());
    write_text(
        config() + "velorin.json",
        QString(R"({"server": {"file": "http://%1", "sdk": "ws://%1", "sdkapi": "http://%1",)"
                R"( "biz": "http://%1"}, "verbosity": true})")
            .arg(server));
    // The conference's own logger reports down to information: its tests read what it logs.
    write_text(config() + "logService.json",
               R"({"default":{"DebugLevel":2,"OutPut":[{"type":"console","headHint":"",)"
               R"("tailHint":""}]},"agora":{"DebugLevel":1,"OutPut":[{"type":"console",)"
               R"("headHint":"","tailHint":""}]}})");
    for (const char* chain : {"localInputChain.json", "remoteInputChain.json"})
        QFile::copy(QString::fromStdString(sourcePath(std::string("config/") + chain)),
                    config() + chain);
    // The board's loading animation, beside them as the run script puts it.
    for (const char* sheet : {"LoadingAnimation.json", "LoadingAnimation.png"})
        QFile::copy(QString::fromStdString(sourcePath(std::string("assets/") + sheet)),
                    config() + sheet);
}

void AppWorld::TearDown() {
    m_standIn.reset();
}

QString AppWorld::home() const {
    return QString::fromStdString(m_home.path());
}

QString AppWorld::app_data() const {
    return home() + "Documents/velorin/";
}

QString AppWorld::config() const {
    return QString::fromStdString(m_config.path());
}

void AppTest::SetUp() {
    // Every data file but the log, which lives as long as the process.
    QDir data(AppWorld::get().app_data());
    for (const QString& entry : data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == "logs") continue;
        QFileInfo(data.filePath(entry)).isDir() ? QDir(data.filePath(entry)).removeRecursively()
                                                : QFile::remove(data.filePath(entry));
    }
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(m_workDir.path()));
}

void AppTest::TearDown() {
    QDir::setCurrent(m_previousDir);
}

// Keeps the original text before the change and writes it back in the destructor, so later tests
// see the old configuration. Nested changes must end in reverse order, since each restores what it
// found.
ServerConfigChange::ServerConfigChange(const std::function<void(QJsonObject&)>& change)
    : m_original(read_text(AppWorld::get().config() + "velorin.json")) {
    QJsonObject changed = QJsonDocument::fromJson(m_original.toUtf8()).object();
    change(changed);
    write_text(AppWorld::get().config() + "velorin.json",
               QString::fromUtf8(QJsonDocument(changed).toJson()));
}

ServerConfigChange::~ServerConfigChange() {
    write_text(AppWorld::get().config() + "velorin.json", m_original);
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. Each round handles events for up to about 10 ms and then sleeps 2, so a failure can come a
// little after the timeout.
bool wait_until(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Not a spin: on a busy machine the program under test needs the core more than this.
        QThread::msleep(2);
    }
    return true;
}

// Listening on port 0 makes the system pick an unused port. The probe closes on return, which
// frees the number for the caller to bind.
quint16 free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

HostLinkClient::HostLinkClient(quint16 port, const QString& origin) : m_socket(origin) {
    // Connected before open, so that no early frame or close goes unseen.
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { m_frames << text; });
    QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_closed = true; });
    QNetworkRequest request(QUrl(QString("ws://127.0.0.1:%1").arg(port)));
    m_socket.open(request);
    wait_until([this] { return connected() || m_closed; });
}

void HostLinkClient::send(const QJsonObject& frame) {
    send_text(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void HostLinkClient::send_text(const QString& text) {
    m_socket.sendTextMessage(text);
    m_socket.flush();
}

// Hands out frames oldest first, one per call. An empty string means the timeout passed, and
// next_event turns that into an empty object.
QString HostLinkClient::next_frame(int timeoutMs) {
    if (!wait_until([this] { return !m_frames.isEmpty(); }, timeoutMs)) return QString();
    return m_frames.takeFirst();
}

QJsonObject HostLinkClient::next_event(int timeoutMs) {
    return QJsonDocument::fromJson(next_frame(timeoutMs).toUtf8()).object();
}

// Runs the full time only if nothing arrives; a frame already waiting gives false at once and
// stays queued for next_frame.
bool HostLinkClient::silent_for(int ms) {
    wait_until([this] { return !m_frames.isEmpty(); }, ms);
    return m_frames.isEmpty();
}

void HostLinkClient::disconnect() {
    m_socket.close();
    wait_until([this] { return m_closed; });
}

QString event_frame(const QString& event, const QJsonValue& data) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"event", event}, {"data", data}})
                                 .toJson(QJsonDocument::Indented));
}

QString read_text(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Reads the log files anew on each call and joins them without separators.
QString log_text() {
    QString text;
    const QDir logs(mardusk::velorin::util::logs_dir());
    for (const QString& name : logs.entryList(QDir::Files)) text += read_text(logs.filePath(name));
    return text;
}

}  // namespace VLTest
