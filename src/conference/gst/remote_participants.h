#pragma once

#include "conference/gst/gst_pipeline.h"
#include "conference/gst/remote_audio_mix.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace velorin::conference::media {
struct speaker_volume;
struct video_frame;
}  // namespace velorin::conference::media

namespace velorin::conference::gst {

class remote_video;

// The other participants of the channel as the relay announced them, and what they send. A
// participant costs nothing but its entry until it sends: every announced participant is heard
// (remote_audio_mix caps the decoders), and a participant's video is decoded only while a canvas
// shows it. The caps bound what a flood of announcements and senders can make.
class remote_participants {
public:
    static constexpr size_t kMaxParticipants = 64;
    static constexpr size_t kMaxShownVideos = 9;

    using picture_callback = std::function<void(uint32_t uid, const media::video_frame& frame)>;
    using first_picture_callback = std::function<void(uint32_t uid, int width, int height)>;

    // Pictures, first pictures and keyframe requests come on streaming threads.
    remote_participants(picture_callback pictures, first_picture_callback firstPictures,
                        std::function<void(uint32_t uid)> wantKeyframe,
                        gst_pipeline::error_callback errors);
    // Every decoder's threads have ended when this returns.
    ~remote_participants();

    // Makes the sound's output; false when nothing can be heard.
    bool start();
    const std::string& echo_probe() const { return m_heard.echo_probe(); }

    // The relay link's thread. False when the participant was known already or the cap is
    // reached (`announce`), or was not known (`forget`).
    bool announce(uint32_t uid);
    bool forget(uint32_t uid);
    bool knows(uint32_t uid) const;
    // Forgets everyone.
    void clear();
    void receive(uint32_t uid, int payloadType, const uint8_t* data, size_t size);

    // Any thread. Whether a canvas shows the participant's video; a video not shown, or stopped,
    // loses its decoder.
    void show(uint32_t uid, bool shown);
    void video_stopped(uint32_t uid);

    // Any thread.
    std::vector<media::speaker_volume> volumes(std::chrono::milliseconds fresh) const;
    void pause_sound_when_quiet() { m_heard.pause_when_quiet(); }
    bool sound_playing() const { return m_heard.playing(); }
    struct received {
        uint64_t pictures = 0;
        remote_audio_mix::received audio;
    };
    received counts(uint32_t uid) const;
    // The decoders alive now, each with its threads.
    struct decoders {
        size_t videos = 0;
        size_t heard = 0;
    };
    decoders decoding() const;

private:
    std::shared_ptr<remote_video> decoder_for(uint32_t uid);
    void drop_video(uint32_t uid);

    const picture_callback m_pictures;
    const first_picture_callback m_firstPictures;
    const std::function<void(uint32_t)> m_wantKeyframe;
    const gst_pipeline::error_callback m_errors;
    remote_audio_mix m_heard;

    mutable std::mutex m_lock;
    std::set<uint32_t> m_announced;
    std::set<uint32_t> m_shown;
    std::map<uint32_t, std::shared_ptr<remote_video>> m_videos;
    // A decoder that failed is not tried again for every packet.
    std::set<uint32_t> m_failedVideos;
};

}  // namespace velorin::conference::gst
