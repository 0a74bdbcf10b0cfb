#pragma once

#include <string>
#include <vector>

namespace velorin::conference::media {

// onError's code for this program's own video failing; the user is told and leaves the board.
// Another participant's stream that cannot be decoded is never reported so.
constexpr int kVideoDecodeFailure = 1010;

// The local microphone's state as the engine reports it, and why it failed.
enum local_audio_state : int { audio_stopped = 0, audio_recording = 1, audio_failed = 3 };
enum local_audio_error : int { audio_ok = 0, audio_no_device = 1 };

struct speaker_volume {
    unsigned uid = 0;
    // 0 to 255.
    unsigned volume = 0;
};

// The media engine's reports, on threads of the engine's choosing. Every report has an empty
// default: a handler overrides those it acts on.
class media_event_handler {
public:
    virtual ~media_event_handler() = default;

    virtual void onJoinChannelSuccess(const std::string& /*channel*/, unsigned /*uid*/,
                                      int /*elapsed*/) {}
    virtual void onRejoinChannelSuccess(const std::string& /*channel*/, unsigned /*uid*/,
                                        int /*elapsed*/) {}
    virtual void onWarning(int /*code*/, const char* /*message*/) {}
    virtual void onError(int /*code*/, const char* /*message*/) {}
    virtual void onLeaveChannel() {}
    virtual void onConnectionLost() {}
    virtual void onConnectionInterrupted() {}
    virtual void onUserJoined(unsigned /*uid*/, int /*elapsed*/) {}
    virtual void onUserOffline(unsigned /*uid*/, int /*reason*/) {}
    virtual void onUserMuteAudio(unsigned /*uid*/, bool /*muted*/) {}
    virtual void onUserMuteVideo(unsigned /*uid*/, bool /*muted*/) {}
    virtual void onUserEnableVideo(unsigned /*uid*/, bool /*enabled*/) {}
    // A remote user's first picture since its video was shown (again).
    virtual void onFirstRemoteVideoFrame(unsigned /*uid*/, int /*width*/, int /*height*/,
                                         int /*elapsed*/) {}
    // At each join: whether the microphone records.
    virtual void onLocalAudioStateChanged(int /*state*/, int /*error*/) {}
    // The loudest speakers first; the total is the mix of all of them (0 to 255).
    virtual void onAudioVolumeIndication(const std::vector<speaker_volume>& /*speakers*/,
                                         int /*totalVolume*/) {}
};

}  // namespace velorin::conference::media
