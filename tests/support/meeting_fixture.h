#pragma once

#include "session/session.h"
#include "support/engine_fixture.h"
#include "support/stand_in.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VLTest {

// Records a session's signals as lines: "registered", "error:<text>:<status>",
// "joined:<id>", "left:<id>", "chat:<text>", "ack:<text>", "signal:<text>". Create it on the
// thread that owns the session, while no signal is emitted.
class SessionSignals {
public:
    explicit SessionSignals(mardusk::whiteboard::service::session& session);

    bool waitFor(const std::string& line, size_t count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::vector<std::string> lines() const;
    void add(const std::string& line);

private:
    // Disconnected with this object: the session may outlive it.
    std::vector<boost::signals2::scoped_connection> m_connections;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

// The root service's servers pointed at a stand-in.
void useStandIn(const StandIn& server, bool secure = false);
// The same for a stand-in another process started.
void useStandInPort(int port, bool secure = false);

// An initialised engine (with the remote chain) whose "sdk" and "sdkapi" servers are a fresh
// stand-in, and the root service's session with ample limits.
class MeetingFixture : public EngineFixture {
protected:
    void SetUp() override;
    // Ends the session first: its threads may still report while the stand-in goes away.
    void TearDown() override;

    mardusk::whiteboard::service::session& session() { return *m_session; }
    // Logs the root service's session in and waits until the stand-in knows it.
    void loginAs(const std::string& sender, const std::string& sessionId);

    StandIn m_server;
    std::shared_ptr<mardusk::whiteboard::service::session> m_session;
    std::unique_ptr<SessionSignals> m_signals;
};

// Limits well below the product's, yet ample on a loaded machine: a test that waits for one to
// pass shortens that one alone.
mardusk::whiteboard::service::session_limits ampleLimits();

}  // namespace VLTest
