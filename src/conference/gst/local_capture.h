#pragma once

#include "conference/gst/gst_app_elements.h"
#include "conference/gst/gst_pipeline.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velorin::conference::gst {

// What the local video shows: a camera (its device, else the test picture) or the screen or
// one of its windows.
struct video_capture {
    bool screen = false;
    std::string device_id;
    // Screen only: 0 the whole screen.
    unsigned long window = 0;
    int width = 320;
    int height = 240;
    int frames_per_second = 15;
};

// The local microphone and video as RTP packets with the sender's uid as SSRC, and the local
// video's pictures for its preview. Packets and pictures arrive on streaming threads.
class local_capture {
public:
    // The test picture's colour as 0xRRGGBB, when one is set.
    local_capture(uint32_t ssrc, std::optional<uint32_t> testColour, packet_callback packets,
                  frame_callback preview, gst_pipeline::error_callback errors);
    ~local_capture();

    // The microphone, else a test tone.
    bool start_audio();
    void stop_audio();
    bool start_video(const video_capture& capture);
    void stop_video();
    bool audio_running() const { return m_audio.running(); }
    uint32_t ssrc() const { return m_ssrc; }

private:
    GstElement* video_source(const video_capture& capture) const;

    const uint32_t m_ssrc;
    const std::optional<uint32_t> m_testColour;
    // The app sinks reach these during the pipelines' life.
    const packet_callback m_packets;
    const frame_callback m_preview;
    const gst_pipeline::error_callback m_errors;
    gst_pipeline m_audio;
    gst_pipeline m_video;
};

}  // namespace velorin::conference::gst
