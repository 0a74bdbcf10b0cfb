/*
 * Passes what a conference engine reports on to the rest of the program: events to the participant
 * registry, pictures to the renderer. An event's code is mapped to the registry's kind, and its
 * user is looked up by session to find the account to update. Pictures are described by a frame
 * built on the stack and are dropped while no renderer is set.
 */
#include "conference/video_conference_controller.h"

#include "conference/conference_renderer.h"
#include "core/hub/participant_registry.h"
#include "render/media/frame_data.h"

#include <iterator>

namespace velorin::conference {

// Pure in the class to keep it abstract, but subclass destructors still call it, so it needs a
// body.
VideoConferenceController::~VideoConferenceController() = default;

bool VideoConferenceController::is_local_user(const std::string& user) {
    return user == get_local_account();
}

void VideoConferenceController::set_renderer(std::shared_ptr<conference_renderer> renderer) {
    m_renderer = std::move(renderer);
}

std::shared_ptr<conference_renderer> VideoConferenceController::get_renderer() const {
    return m_renderer;
}

// Code 0 gives 7 and code 7 gives 2, while -1 and 8 fall outside the table and give 0. No entry is
// 0, so notify_event can take 0 as nothing to do.
int VideoConferenceController::registry_kind(int code) {
    // By event code: video off and on, microphone on and off, loud, quiet, joined, offline.
    static constexpr int kKinds[] = {7, 8, 3, 4, 5, 6, 1, 2};
    return code >= 0 && code < static_cast<int>(std::size(kKinds)) ? kKinds[code] : 0;
}

void VideoConferenceController::notify_event(const conference_event& event) {
    const int kind = registry_kind(event.code);
    if (kind == 0) return;
    auto& registry = VLCore::ParticipantRegistry::instance();
    // The conference knows users by their session; the registry keys them by account.
    const auto participant = registry.findBySessionId(event.user);
    // An event for a session the registry does not know is dropped, not kept for later.
    if (!participant) return;
    registry.updateParticipantState(participant->getAccountId(),
                                    static_cast<VLCore::ParticipantEvent>(kind), event.user);
}

void VideoConferenceController::on_video_frame(const std::string& user, const unsigned char* rgb,
                                               int width, int height) {
    if (!m_renderer) return;
    VLRender::Media::FrameData frame;
    // Handed on as the caller's pointer, so the pixels must stay valid at least until on_frame
    // returns.
    frame.rgbData = rgb;
    frame.width = width;
    frame.height = height;
    frame.format = VLRender::Media::FrameData::kRGB;
    m_renderer->on_frame(user, frame);
}

void VideoConferenceController::on_yuv_frame(const std::string& user, const unsigned char* y,
                                             const unsigned char* u, const unsigned char* v,
                                             int width, int height) {
    if (!m_renderer) return;
    VLRender::Media::FrameData frame;
    frame.yPlane = y;
    frame.uPlane = u;
    frame.vPlane = v;
    frame.width = width;
    frame.height = height;
    // The format tells the renderer to read the three planes instead of rgbData; no strides are
    // passed on this path.
    frame.format = VLRender::Media::FrameData::kI420;
    m_renderer->on_frame(user, frame);
}

}  // namespace velorin::conference
