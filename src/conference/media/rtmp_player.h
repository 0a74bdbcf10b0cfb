#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velorin::conference::media {

// What an RTMP player reports, on its own threads.
class rtmp_player_events {
public:
    virtual ~rtmp_player_events() = default;

    virtual void on_play_ok() = 0;
    virtual void on_status(int cacheTime, int bitrate) = 0;
    virtual void on_cache(int time) = 0;
    virtual void on_closed(int code) = 0;
};

// Plays one RTMP stream and hands each decoded picture over as I420: planes one after the other,
// with their row pitches.
class rtmp_player {
public:
    using frame_callback = std::function<void(const uint8_t* data, int width, int height,
                                              int yStride, int uStride, int vStride)>;

    virtual ~rtmp_player() = default;

    virtual void setFrameCallback(frame_callback callback) = 0;
    virtual int startPlay(const std::string& url, int flags) = 0;
    virtual void stopPlay() = 0;
};

}  // namespace velorin::conference::media
