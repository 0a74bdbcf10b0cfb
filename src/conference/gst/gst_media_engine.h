#pragma once

#include "conference/gst/keyframe_pacer.h"
#include "conference/gst/local_capture.h"
#include "conference/gst/media_test_sources.h"
#include "conference/gst/remote_participants.h"
#include "conference/media/media_engine.h"
#include "core/log/log_gate.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velorin::conference::media {
class external_video_renderer;
struct speaker_volume;
}  // namespace velorin::conference::media

namespace velorin::conference::gst {

class relay_address;
class relay_link;

// The conference's audio and video on GStreamer: the local microphone and video go to the media
// relay as VP8 and Opus RTP over UDP, every other participant's packets come back through it and
// are decoded: the sound mixed and played, the pictures as I420 for the renderer of that
// participant's canvas. The relay's notices become the handler's reports (joined, video,
// microphone, offline), keyframe requests travel as RTCP between receiver and sender, and a
// reporter thread gives the loudness of each participant heard at the interval the parameters
// ask for, and pauses the others' sound while nobody is heard.
//
// A join while in the channel joins it again in place: a new link to the relay, the local capture
// going on, the others announced anew, and the handler told of the rejoin.
//
// Threads: the controller's (any), the relay link's thread (notices and received packets), the
// streaming threads (local packets, pictures, keyframe requests, errors) and the reporter. Handler
// and renderer calls are made without any of the engine's locks held.
class gst_media_engine : public media::media_engine,
                         public std::enable_shared_from_this<gst_media_engine> {
public:
    // The error for a join into another channel while in one.
    static constexpr int kRefused = -5;

    gst_media_engine(std::shared_ptr<relay_address> relay, media_test_sources testSources);
    // Leaves the channel: every thread the engine started has ended when this returns.
    ~gst_media_engine() override;

    int initialize(const media::engine_context& context) override;
    void registerEventHandler(media::media_event_handler* handler) override;
    std::shared_ptr<media::media_parameters> queryParameters() override;
    std::shared_ptr<media::video_device_manager> queryDeviceManager() override;
    bool registerVideoRenderFactory(media::external_video_render_factory* factory) override;
    std::string getVersion(int* build) override;

    int joinChannel(const std::string& key, const std::string& channel, const char* info,
                    unsigned uid) override;
    // Stops every capture, the sound and the pictures of the others.
    int leaveChannel() override;
    int setChannelProfile(int) override { return 0; }
    int setClientRole(int) override { return 0; }
    int enableVideo() override { return 0; }

    int setupLocalVideo(const media::video_canvas& canvas) override;
    int setupRemoteVideo(const media::video_canvas& canvas) override;
    int setVideoProfile(int profile, bool swapWidthAndHeight) override;
    int startPreview() override;
    int stopPreview() override;
    // The picture keeps the screen's or window's aspect, at most the profile's size; a bitrate
    // of 0 keeps the profile's.
    int startScreenCapture(long windowHandle, int frequency, const void* rect,
                           int bitrate) override;
    int stopScreenCapture() override;

    // From the parameters and the device manager.
    void mute_local_audio(bool muted);
    void mute_local_video(bool muted);
    // 0 or less: no volume reports.
    void set_volume_interval(int milliseconds);
    void set_camera(const std::string& deviceId);

    // What arrived from a participant so far; zeros for one not heard or not shown.
    remote_participants::received receive_counts(unsigned uid) const;
    // Whether the others' sound plays, or is held paused (nobody heard for a while, or out of the
    // channel).
    bool playing_others() const;
    // The others' decoders alive now; none outside a channel.
    remote_participants::decoders decoders() const;

    // A datagram from the relay: a notice, RTP or RTCP. Called by the relay link's thread, or in
    // its place by one caller at a time (which is how the fuzz target feeds it).
    void received(const uint8_t* data, size_t size);

private:
    media::media_event_handler* handler() const;
    std::shared_ptr<remote_participants> remote() const;
    void send_control(const std::string& text);
    void send_media(const uint8_t* data, size_t size);
    void on_keyframe_request(const uint8_t* data, size_t size);
    void ask_keyframe(uint32_t sender);
    void on_notice(const std::string& text);
    void deliver(unsigned uid, const media::video_frame& frame);
    void report_errors(int code, const std::string& message);
    // Records the microphone while in the channel and not muted, and closes it otherwise. A
    // start is reported to the handler.
    void switch_microphone();
    int start_video(video_capture capture);
    int stop_video();
    // A capture whose packets carry the uid, running what the old one ran.
    void renew_capture(uint32_t uid);
    void report_volumes();
    void stop_reporter();

    const std::shared_ptr<relay_address> m_relay;
    const media_test_sources m_testSources;

    mutable std::mutex m_lock;
    media::media_event_handler* m_handler = nullptr;
    media::external_video_render_factory* m_factory = nullptr;
    // Canvas view texts by uid (0: the local video) and the renderers asked for them.
    std::map<unsigned, std::string> m_views;
    std::map<unsigned, std::shared_ptr<media::external_video_renderer>> m_renderers;
    std::string m_cameraId;
    // The next capture's video profile: a camera's size, or the largest a screen may have.
    video_capture m_profile;
    std::string m_channel;
    uint32_t m_uid = 0;
    // The join under way joins again in place: its acceptance is a rejoin.
    bool m_rejoining = false;
    bool m_audioMuted = false;
    bool m_videoMuted = false;
    int m_volumeIntervalMs = 0;
    std::shared_ptr<relay_link> m_link;
    // Made at the join, kept through a rejoin: the microphone's echo canceller listens to its
    // sound.
    std::shared_ptr<remote_participants> m_remote;
    // What the local video runs, when it runs.
    std::optional<video_capture> m_video;
    std::atomic<bool> m_overLimitReported{false};
    // Malformed notices are logged within bounds: the relay may send them without end.
    VLCore::Log::LogGate m_malformedLog;
    keyframe_pacer m_keyframes;

    // The capture is started and stopped by the controller's threads, one call at a time.
    std::mutex m_captureLock;
    std::unique_ptr<local_capture> m_capture;

    std::mutex m_reporterLock;
    std::condition_variable m_reporterWake;
    bool m_reporterStop = false;
    std::thread m_reporter;
};

}  // namespace velorin::conference::gst
