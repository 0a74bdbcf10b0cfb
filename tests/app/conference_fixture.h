#pragma once

#include "app/app_fixture.h"
#include "app/recording_media_stack.h"
#include "support/qt_message_recorder.h"

#include <memory>
#include <string>
#include <vector>

namespace velorin::conference {
class conference_renderer;
class media_conference_controller;
namespace media {
class media_event_handler;
class media_stack;
class signalling_events;
}  // namespace media
}  // namespace velorin::conference

namespace VLTest {

constexpr const char* kConferenceAppId = "0123456789abcdef0123456789abcdef";
// The engine's login session: the conference account of the local user.
constexpr const char* kConferenceAccount = "0a1b2c3d-0000-4000-8000-00000000abcd";

// A conference controller on the recording backend, with the engine pointed at the meeting
// service's stand-in; its logger reports down to information.
class Conference : public AppTest {
protected:
    using Lines = std::vector<std::string>;

    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<velorin::conference::media_conference_controller> make_controller(
        const std::string& appId);
    // A controller on another backend (the program's own), with the same renderer.
    std::shared_ptr<velorin::conference::media_conference_controller> make_controller(
        std::shared_ptr<velorin::conference::media::media_stack> stack);

    static StandIn& stand_in() { return AppWorld::get().stand_in(); }

    velorin::conference::media::media_event_handler& engine_events();
    velorin::conference::media::signalling_events& signalling();
    void mark(const std::string& marker) { m_stack->log.add(marker); }
    // Waits for the backend call that ends a step: the state changes just before it.
    bool called(const std::string& prefix, int timeoutMs = 10000);
    // The same among the calls after the marker.
    bool called_since(const std::string& marker, const std::string& prefix, int timeoutMs = 10000);
    Lines since(const std::string& marker) const { return m_stack->log.after(marker); }

    // The join up to the engine's join sent, the signalling service giving the uid.
    void join_to_engine(const std::string& channel, unsigned uid);
    bool logged(const std::string& text) const;

    QtMessageRecorder m_messages;
    std::shared_ptr<recording_media_stack> m_stack = std::make_shared<recording_media_stack>();
    std::shared_ptr<velorin::conference::conference_renderer> m_renderer;
    std::shared_ptr<velorin::conference::media_conference_controller> m_controller;

private:
    std::string m_previousSession;
};

}  // namespace VLTest
