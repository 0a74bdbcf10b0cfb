#pragma once

#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Failure messages show texts and JSON objects readably.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QJsonObject& object, std::ostream* out);

namespace VLTest {

// The application's world for the in-process tests, made once per test binary before any
// application code runs: a home folder of its own (so Documents is inside it), a configuration
// folder whose "velorin.json" points every server at one meeting-service stand-in, and a free
// host link port.
class AppWorld : public ::testing::Environment {
public:
    static AppWorld& get();

    void SetUp() override;
    void TearDown() override;

    QString home() const;
    // "<home>/Documents/velorin/".
    QString app_data() const;
    QString config() const;
    StandIn& stand_in() { return *m_standIn; }
    quint16 host_link_port() const { return m_port; }
    // Another free port for the host link, when another process took the first before it bound.
    void choose_host_link_port();

private:
    TempDir m_home;
    TempDir m_config;
    std::unique_ptr<StandIn> m_standIn;
    quint16 m_port = 0;
};

// Each test starts with no data files and works in a working folder of its own.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir m_workDir;

private:
    QString m_previousDir;
};

// Changes the world's "velorin.json" for as long as it lives.
class ServerConfigChange {
public:
    explicit ServerConfigChange(const std::function<void(QJsonObject&)>& change);
    ~ServerConfigChange();

private:
    QString m_original;
};

// Runs the event loop until the condition holds; false after the timeout.
bool wait_until(const std::function<bool()>& done, int timeoutMs = 10000);

// A free port on 127.0.0.1 at the time of asking.
quint16 free_port();

// The front-end's side of the host link, keeping every frame it receives.
class HostLinkClient {
public:
    explicit HostLinkClient(quint16 port, const QString& origin = QString());
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool closed() const { return m_closed; }
    int close_code() const { return m_socket.closeCode(); }

    void send(const QJsonObject& frame);
    void send_text(const QString& text);
    // The next frame received, waiting for it; empty after the timeout, long enough for an entry
    // into a board on a loaded machine under the sanitizers.
    QString next_frame(int timeoutMs = 30000);
    // Waits for the next frame and returns its object.
    QJsonObject next_event(int timeoutMs = 30000);
    // True when no frame arrives within the time.
    bool silent_for(int ms);
    void disconnect();

private:
    QWebSocket m_socket;
    QStringList m_frames;
    bool m_closed = false;
};

// An event frame exactly as the program writes it.
QString event_frame(const QString& event, const QJsonValue& data);

QString read_text(const QString& path);
// The text of every file in the logs folder.
QString log_text();

}  // namespace VLTest
