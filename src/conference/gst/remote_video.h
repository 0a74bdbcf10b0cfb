#pragma once

#include "conference/gst/gst_app_elements.h"
#include "conference/gst/gst_pipeline.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace velorin::conference::gst {

// One remote participant's video: its RTP through a jitter buffer, decoded to I420 pictures. A
// packet lost on the way makes the decoder skip to the next keyframe rather than show a broken
// picture, and ask the sender for that keyframe at once. A stream the decoder gives up on is
// logged and marks the decoder failed, asking for a keyframe for the one that replaces it: it
// concerns this participant's picture alone.
class remote_video {
public:
    // Reordering and late packets up to this delay are put right.
    static constexpr int kJitterMs = 100;
    // Pictures the decoder may fail on before it gives the stream up (else it would drop every
    // picture of a broken stream without a word).
    static constexpr int kMaxDecodeErrors = 10;

    // The first picture goes to `frames` like every other, and is announced before it.
    remote_video(frame_callback frames, std::function<void(int width, int height)> firstPicture,
                 std::function<void()> wantKeyframe);
    ~remote_video();
    remote_video(const remote_video&) = delete;
    remote_video& operator=(const remote_video&) = delete;

    // False (logged) when the decoder cannot be made.
    bool start();
    // One thread at a time (the relay link's). Key frames larger than a 4K picture are dropped.
    void push(const uint8_t* data, size_t size);
    // The pictures decoded so far.
    uint64_t pictures() const { return m_pictures; }
    // The decoding stopped on an error: nothing more is shown through this decoder.
    bool failed() const { return m_failed; }

private:
    void ask_keyframe();

    const frame_callback m_frames;
    const std::function<void(int, int)> m_firstPicture;
    const std::function<void()> m_wantKeyframe;
    // Counts the pictures on their way to the caller's callback.
    const frame_callback m_counted;
    gst_pipeline m_video;
    GstElement* m_input = nullptr;
    std::atomic<uint64_t> m_pictures{0};
    std::atomic<bool> m_failed{false};
    // The decoder asks with every picture it skips; the sender hears once per interval.
    std::atomic<int64_t> m_askedAtMs{0};
    // A sender of oversized key frames is logged once.
    bool m_oversizeLogged = false;
};

}  // namespace velorin::conference::gst
