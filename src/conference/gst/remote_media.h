#pragma once

#include "conference/gst/gst_app_elements.h"
#include "conference/gst/gst_pipeline.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace velorin::conference::gst {

// One remote participant's RTP: its video decoded to I420 pictures, its audio played and
// measured. Each pipeline is made with the first packet of its kind.
class remote_media {
public:
    remote_media(frame_callback frames, gst_pipeline::error_callback errors);
    ~remote_media();
    remote_media(const remote_media&) = delete;
    remote_media& operator=(const remote_media&) = delete;

    // One thread at a time (the relay link's).
    void push(const uint8_t* data, size_t size, int payloadType);
    // The loudness of the audio heard lately, 0 to 255; 0 when none arrived for that long.
    int volume(std::chrono::milliseconds fresh) const;

private:
    bool start_video();
    bool start_audio();
    void measured(const GstStructure* level);

    const frame_callback m_frames;
    const gst_pipeline::error_callback m_errors;
    gst_pipeline m_video;
    gst_pipeline m_audio;
    GstElement* m_videoIn = nullptr;
    GstElement* m_audioIn = nullptr;
    // A failed pipeline is not tried again for every packet.
    bool m_videoFailed = false;
    bool m_audioFailed = false;
    // A sender of oversized key frames is logged once.
    bool m_oversizeLogged = false;
    std::atomic<int> m_volume{0};
    std::atomic<int64_t> m_measuredAtMs{0};
};

}  // namespace velorin::conference::gst
