#include "support/meeting_fixture.h"

#include "io/server_info.h"
#include "io/velorin_service.h"
#include "support/source_path.h"

#include <algorithm>

namespace VLTest {

SessionSignals::SessionSignals(mardusk::whiteboard::service::session& session) {
    auto text = [this](const char* prefix) {
        // The returned handler outlives this factory, so it takes its own copies of this and of
        // the prefix pointer. The prefixes are string literals, which last as long as the program.
        return [this, prefix](const char* value) { add(prefix + std::string(value)); };
    };
    m_connections.emplace_back(session.on_registered.connect([this] { add("registered"); }));
    m_connections.emplace_back(session.on_error.connect([this](const char* value, int status) {
        add(std::string("error:") + value + ":" + std::to_string(status));
    }));
    m_connections.emplace_back(session.on_attender_joined.connect(text("joined:")));
    m_connections.emplace_back(session.on_attender_left.connect(text("left:")));
    m_connections.emplace_back(session.on_chat_message.connect(text("chat:")));
    m_connections.emplace_back(session.on_chat_message_ack.connect(text("ack:")));
    m_connections.emplace_back(session.on_signal_message.connect(text("signal:")));
}

void SessionSignals::add(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Line and wake-up both happen under the lock, so a waiter cannot miss a line between its
    // check and its sleep.
    m_lines.push_back(line);
    m_changed.notify_all();
}

bool SessionSignals::waitFor(const std::string& line, size_t count,
                             std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_lock);
    // All lines since the recorder was made are counted, not just those after this call: a line
    // that has already come satisfies the wait at once, and a second "registered" needs a count of
    // 2. The result is false when the time runs out first.
    return m_changed.wait_for(lock, timeout, [&] {
        return size_t(std::count(m_lines.begin(), m_lines.end(), line)) >= count;
    });
}

std::vector<std::string> SessionSignals::lines() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

void useStandIn(const StandIn& server, bool secure) {
    useStandInPort(server.port(), secure);
}

void useStandInPort(int port, bool secure) {
    auto& service = VLIO::VelorinService::instance();
    // A proxy an earlier test left behind would take the REST calls away from the stand-in.
    service.resetServerInfo();
    const std::string portText = std::to_string(port);
    // Both servers share the one port and differ only in scheme: "sdk" is reached over a web
    // socket, "sdkapi" over HTTP, and secure switches both to TLS.
    VLIO::ServerInfo sdk, sdkApi;
    sdk.set("127.0.0.1", portText.c_str(), secure ? "wss" : "ws");
    sdkApi.set("127.0.0.1", portText.c_str(), secure ? "https" : "http");
    service.setServer("sdk", sdk);
    service.setServer("sdkapi", sdkApi);
}

mardusk::whiteboard::service::session_limits ampleLimits() {
    mardusk::whiteboard::service::session_limits limits;
    limits.connection.connect = std::chrono::seconds(10);
    limits.login = std::chrono::seconds(15);
    limits.rest.connect = std::chrono::seconds(10);
    limits.rest.total = std::chrono::seconds(15);
    return limits;
}

void MeetingFixture::SetUp() {
    // The chain's path has to be set before the engine starts below, since that start builds the
    // chain.
    VLIO::VelorinService::instance().setConfig("RemoteInputChain",
                                               sourcePath("config/remoteInputChain.json").c_str());
    // Building the chain numbers its elements on stdout, which would only clutter test output.
    ::testing::internal::CaptureStdout();
    EngineFixture::SetUp();
    ::testing::internal::GetCapturedStdout();
    useStandIn(m_server);
    m_session = VLIO::VelorinService::instance().getSession();
    // Limits and recorder are in place before any login, so that the first connection already runs
    // under them and its signals are recorded.
    m_session->set_limits(ampleLimits());
    m_signals = std::make_unique<SessionSignals>(*m_session);
}

void MeetingFixture::TearDown() {
    // The service gets a fresh session in place of the used one. The fixture's own reference must
    // go as well, or it would keep the old session alive; the recorder goes last, so that signals
    // sent while the session ends still find it.
    VLIO::VelorinService::instance().setSession(
        std::make_shared<mardusk::whiteboard::service::session>());
    m_session.reset();
    m_signals.reset();
    // Later tests of the same process start their engines without a remote chain.
    VLIO::VelorinService::instance().setConfig("RemoteInputChain", "");
}

void MeetingFixture::loginAs(const std::string& sender, const std::string& sessionId) {
    ASSERT_EQ(VLIO::VelorinService::instance().login(sender, sessionId), 0);
    ASSERT_TRUE(m_server.waitFor([&](const nlohmann::json&) {
        const auto sessions = m_server.command({{"cmd", "peers"}})["sessions"];
        return std::find(sessions.begin(), sessions.end(), sessionId) != sessions.end();
    }));
}

}  // namespace VLTest
