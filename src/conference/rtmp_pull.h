#pragma once

#include "conference/media/rtmp_player.h"
#include "conference/stream_layout.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velorin::conference {

namespace media {
class media_stack;
}

// Plays a mixed RTMP stream and knows, from the stream's layout file, where each participant is
// in its picture. The pictures are only traced.
class rtmp_pull : public media::rtmp_player_events {
public:
    // An empty path reads no layout. Without a stack, the program's media backend.
    explicit rtmp_pull(const std::string& layoutPath,
                       std::shared_ptr<media::media_stack> stack = nullptr);
    // Stops the player before its events go.
    ~rtmp_pull() override;

    // Does nothing while playing.
    void start(const std::string& url);
    void stop();

    stream_layout* layout() const { return m_layout.get(); }

    void on_play_ok() override;
    void on_status(int cacheTime, int bitrate) override;
    void on_cache(int time) override;
    void on_closed(int code) override;
    void on_yuv_frame(const uint8_t* data, int width, int height, int yStride, int uStride,
                      int vStride);

private:
    std::shared_ptr<media::media_stack> m_stack;
    std::unique_ptr<media::rtmp_player> m_player;
    std::unique_ptr<stream_layout> m_layout;
};

}  // namespace velorin::conference
