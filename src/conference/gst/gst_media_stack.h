#pragma once

#include "conference/media/media_stack.h"

#include <cstdint>
#include <optional>

namespace velorin::conference::gst {

class relay_address;

// The program's media backend on GStreamer: the conference engine, the signalling client on the
// meeting service's WebSocket server, and RTMP playback. The signalling login tells the engine
// where the media relay listens.
class gst_media_stack : public media::media_stack {
public:
    // The test picture's colour (0xRRGGBB) stands in for a camera when set.
    explicit gst_media_stack(std::optional<uint32_t> testColour = std::nullopt);

    std::shared_ptr<media::media_engine> createEngine() override;
    std::shared_ptr<media::signalling_client> createSignalling(const std::string& appId) override;
    std::unique_ptr<media::rtmp_player> createRtmpPlayer(
        media::rtmp_player_events* events) override;

private:
    const std::optional<uint32_t> m_testColour;
    const std::shared_ptr<relay_address> m_relay;
};

}  // namespace velorin::conference::gst
