#pragma once

#include "conference/media/rtmp_player.h"

#include <atomic>

typedef struct _GstElement GstElement;

namespace velorin::conference::gst {

// An RTMP stream (FLV with H.264) decoded to I420 on GStreamer's streaming threads.
class gst_rtmp_player : public media::rtmp_player {
public:
    explicit gst_rtmp_player(media::rtmp_player_events* events);
    // Stops the pipeline: no event or picture arrives afterwards.
    ~gst_rtmp_player() override;

    // Before startPlay.
    void setFrameCallback(frame_callback callback) override { m_callback = std::move(callback); }
    // 0 when the pipeline started, -1 otherwise (and a second start while playing).
    int startPlay(const std::string& url, int flags) override;
    void stopPlay() override;

    // Streaming threads.
    void deliver(const uint8_t* data, int width, int height, int yStride, int uStride, int vStride);
    void closed(int code);

private:
    media::rtmp_player_events* const m_events;
    frame_callback m_callback;
    GstElement* m_pipeline = nullptr;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_closed{false};
};

}  // namespace velorin::conference::gst
