#pragma once

#include "conference/gst/gst_app_elements.h"
#include "conference/gst/gst_pipeline.h"
#include "conference/gst/media_test_sources.h"
#include "conference/gst/silence_gate.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace velorin::conference::gst {

// What the local video shows and how it is encoded: a camera or the screen or one of its windows,
// at the size, rate and bitrate of the video profile.
struct video_capture {
    bool screen = false;
    std::string device_id;
    // Screen only: 0 the whole screen.
    unsigned long window = 0;
    int width = 320;
    int height = 240;
    int frames_per_second = 15;
    // Bits per second.
    int bitrate = 400000;
};

// The local microphone and video as RTP packets with the sender's uid as SSRC, and the local
// video's pictures for its preview. Packets and pictures arrive on streaming threads. A device that
// is missing or does not open sends nothing, unless the test sources stand in for it.
class local_capture {
public:
    local_capture(uint32_t ssrc, media_test_sources testSources, packet_callback packets,
                  frame_callback preview, gst_pipeline::error_callback errors);
    ~local_capture();

    // The microphone, its echo cancelled against what the named echo probe plays (none: not
    // cancelled). False when there is neither microphone nor test tone.
    bool start_audio(const std::string& echoProbe);
    void stop_audio();
    bool start_video(const video_capture& capture);
    void stop_video();
    bool audio_running() const { return m_audio.running(); }
    uint32_t ssrc() const { return m_ssrc; }
    // The video's next picture is a keyframe. Any thread.
    void request_keyframe();

private:
    GstElement* video_source(const video_capture& capture) const;

    const uint32_t m_ssrc;
    const media_test_sources m_testSources;
    // The app sinks reach these during the pipelines' life.
    const packet_callback m_packets;
    const frame_callback m_preview;
    const gst_pipeline::error_callback m_errors;
    // Reached by the audio pipeline's streaming thread: outlives it.
    silence_gate m_silence;
    gst_pipeline m_audio;
    // The keyframe requests come on the relay's thread while the controller starts and stops.
    std::mutex m_videoLock;
    gst_pipeline m_video;
};

}  // namespace velorin::conference::gst
