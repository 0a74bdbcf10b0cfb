#pragma once

#include "session/session.h"
#include "support/engine_fixture.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VLTest {

// A meeting session that keeps every action text and frame it is given instead of sending them.
class RecordingSession : public mardusk::whiteboard::service::session {
public:
    int send_action(const std::string& action) override;

    std::vector<std::string> actions() const;
    std::vector<std::string> frames() const;
    // Waits (woken by each recorded action, not by polling a clock) until the recorded actions
    // satisfy the condition or the timeout passed; true when they did.
    bool waitForActions(const std::function<bool(const std::vector<std::string>&)>& done,
                        std::chrono::seconds timeout = std::chrono::seconds(60));

protected:
    bool queue_frame(const std::string& frame) override;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::string> m_actions;
    std::vector<std::string> m_frames;
};

// Installs a recording session as the root service's session for the lifetime of the object.
class SessionRecorder {
public:
    SessionRecorder();
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    RecordingSession& operator*() const { return *m_session; }
    RecordingSession* operator->() const { return m_session.get(); }

private:
    std::shared_ptr<RecordingSession> m_session;
    std::shared_ptr<mardusk::whiteboard::service::session> m_previous;
};

// An initialised engine whose session records what the board sends.
class SessionFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override { m_recorder.reset(); }

    RecordingSession& session() { return **m_recorder; }

private:
    std::unique_ptr<SessionRecorder> m_recorder;
};

}  // namespace VLTest
