#pragma once

#include "conference/gst/gst_pipeline.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace velorin::conference::media {
struct speaker_volume;
}

namespace velorin::conference::gst {

// What the other participants say, played as one sound: each speaker's RTP through a jitter buffer
// of its own, decoded (a lost packet concealed) and measured, then mixed and played through the
// echo probe that the microphone's echo canceller listens to. A speaker is heard from its first
// packet; a decoder costs threads, so at most kMaxHeard are heard at once, and one that has been
// silent for a while gives way to a new speaker. With nothing heard for that while (the others
// muted or gone) the output is held paused, nothing to mix costing nothing, and the next packet
// plays it again.
class remote_audio_mix {
public:
    static constexpr size_t kMaxHeard = 8;
    static constexpr int kJitterMs = 100;
    static constexpr std::chrono::milliseconds kSilentFor{2000};

    // What reached the speaker from one participant, in 20 ms packets.
    struct received {
        uint64_t played = 0;
        uint64_t lost = 0;
        uint64_t late = 0;
    };

    explicit remote_audio_mix(gst_pipeline::error_callback errors);
    // Every decoder's and the output's threads have ended when this returns.
    ~remote_audio_mix();
    remote_audio_mix(const remote_audio_mix&) = delete;
    remote_audio_mix& operator=(const remote_audio_mix&) = delete;

    // Makes the output; false (logged) when it cannot be made, and then nothing is heard.
    bool start();
    // The echo probe's name, unique in the process; empty without one.
    const std::string& echo_probe() const { return m_probeName; }

    // One thread at a time (the relay link's), as is `remove`.
    void push(uint32_t uid, const uint8_t* data, size_t size);
    void remove(uint32_t uid);

    // Any thread, called now and then: pauses the output when nothing was heard for kSilentFor.
    void pause_when_quiet();
    // Whether the output plays (else it is held paused).
    bool playing() const;

    // Any thread. The loudness of each speaker heard within `fresh`, 0 to 255, else 0.
    std::vector<media::speaker_volume> volumes(std::chrono::milliseconds fresh) const;
    received counts(uint32_t uid) const;
    // The speakers that have a decoder now.
    size_t heard() const;

private:
    struct speaker;

    std::shared_ptr<speaker> add(uint32_t uid);
    void release(const std::shared_ptr<speaker>& gone);
    // The speaker that was silent longest, when it was silent long enough to give way.
    std::shared_ptr<speaker> silent_one() const;
    void measured(const char* source, const GstStructure* level);
    void play(bool playing);

    const gst_pipeline::error_callback m_errors;
    std::string m_probeName;
    gst_pipeline m_output;
    GstElement* m_mixer = nullptr;
    mutable std::mutex m_lock;
    std::map<uint32_t, std::shared_ptr<speaker>> m_speakers;
    // Orders the output's pauses and resumes, which the relay link's packets and the quiet check
    // make on different threads.
    mutable std::mutex m_playLock;
    bool m_playing = false;
};

}  // namespace velorin::conference::gst
