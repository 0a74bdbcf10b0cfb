/*
 * Records the actions and frames a session is given and swaps that session into the service for a
 * test. Senders append under a lock and readers get copies; waiters sleep on a condition variable
 * signalled after each action.
 */
#include "support/recording_session.h"

#include "io/velorin_service.h"

namespace VLTest {

int RecordingSession::send_action(const std::string& action) {
    {
        // The lock ends with this block, so the base class call below runs without it.
        std::lock_guard<std::mutex> lock(m_lock);
        m_actions.push_back(action);
    }
    const int result = session::send_action(action);
    m_arrived.notify_all();
    return result;
}

bool RecordingSession::queue_frame(const std::string& frame) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Frames wake no waiter; only actions do.
    m_frames.push_back(frame);
    return true;
}

std::vector<std::string> RecordingSession::actions() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_actions;
}

std::vector<std::string> RecordingSession::frames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}

bool RecordingSession::waitForActions(
    const std::function<bool(const std::vector<std::string>&)>& done,
    std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition runs with the lock held, so it must use the vector it is given: calling
    // actions() from it would deadlock.
    return m_arrived.wait_for(lock, timeout, [&] { return done(m_actions); });
}

SessionRecorder::SessionRecorder()
    : m_session(std::make_shared<RecordingSession>()),
      m_previous(VLIO::VelorinService::instance().getSession()) {
    VLIO::VelorinService::instance().setSession(m_session);
}

SessionRecorder::~SessionRecorder() {
    VLIO::VelorinService::instance().setSession(m_previous);
}

void SessionFixture::SetUp() {
    EngineFixture::SetUp();
    m_recorder = std::make_unique<SessionRecorder>();
}

}  // namespace VLTest
