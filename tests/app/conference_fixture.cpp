/*
 * Gives each test a controller on the recording backend under a fixed conference session, and puts
 * the earlier session back afterwards. Tests play the remote side by firing events through the
 * handlers held by the backend, and follow the controller through the backend's call log. The
 * controller has to install those handlers before a test fires anything.
 */
#include "app/conference_fixture.h"

#include "conference/conference_renderer.h"
#include "conference/media_conference_controller.h"
#include "io/velorin_service.h"
#include "service/mediaboardsvc.h"

#include <algorithm>

namespace VLTest {

namespace {

constexpr const char* kTokenPath = "/MeetingServer/user/getAgoraToken";
constexpr const char* kKeyPath = "/MeetingServer/user/createChannelKey";

}  // namespace

using velorin::conference::media_conference_controller;

void Conference::SetUp() {
    AppTest::SetUp();
    mardusk::velorin::service::mediaboardsvc::instance();
    auto& engine = VLIO::VelorinService::instance();
    m_previousSession = engine.getSessionId().str();
    engine.setSessionId(kConferenceAccount);
    stand_in().command({{"cmd", "clear"}});
    m_renderer = std::make_shared<velorin::conference::conference_renderer>();
    m_controller = make_controller(kConferenceAppId);
}

void Conference::TearDown() {
    m_controller.reset();
    stand_in().httpFault(kTokenPath, "");
    stand_in().httpFault(kKeyPath, "");
    stand_in().command({{"cmd", "clear"}});
    VLIO::VelorinService::instance().setSessionId(m_previousSession.c_str());
    AppTest::TearDown();
}

std::shared_ptr<media_conference_controller> Conference::make_controller(const std::string& appId) {
    auto made = std::make_shared<media_conference_controller>(m_stack, appId);
    made->set_renderer(m_renderer);
    return made;
}

// The log and event helpers still look at m_stack, so they do not observe a controller made here
// on another backend.
std::shared_ptr<media_conference_controller> Conference::make_controller(
    std::shared_ptr<velorin::conference::media::media_stack> stack) {
    auto made = std::make_shared<media_conference_controller>(std::move(stack), kConferenceAppId);
    made->set_renderer(m_renderer);
    return made;
}

velorin::conference::media::media_event_handler& Conference::engine_events() {
    return *m_stack->handler.load();
}

velorin::conference::media::signalling_events& Conference::signalling() {
    return *m_stack->events.load();
}

// Searches the whole log, so a call from an earlier step matches at once; for a repeated call, set
// a marker and use called_since. rfind from position 0 matches only at the start of a line.
bool Conference::called(const std::string& prefix, int timeoutMs) {
    return wait_until(
        [&] {
            for (const auto& line : m_stack->log.lines())
                if (line.rfind(prefix, 0) == 0) return true;
            return false;
        },
        timeoutMs);
}

bool Conference::called_since(const std::string& marker, const std::string& prefix, int timeoutMs) {
    return wait_until(
        [&] {
            for (const auto& line : since(marker))
                if (line.rfind(prefix, 0) == 0) return true;
            return false;
        },
        timeoutMs);
}

// A failed ASSERT returns from this helper only, and the calling test runs on. Login success is
// fired only after the login call is logged, since the controller must have asked first.
void Conference::join_to_engine(const std::string& channel, unsigned uid) {
    ASSERT_EQ(m_controller->join_channel(channel), 0);
    ASSERT_TRUE(called("login "));
    signalling().onLoginSuccess(uid, 0);
    ASSERT_TRUE(called("joinChannel "));
}

// Looks once and does not wait; for a message still to come, wrap it in wait_until.
bool Conference::logged(const std::string& text) const {
    const auto messages = m_messages.messages();
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
        return message.find(text) != std::string::npos;
    });
}

}  // namespace VLTest
