#pragma once

#include "conference/gst/media_test_sources.h"
#include "conference/media/media_stack.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace velorin::conference::gst {

class relay_address;

// What the installation sets of the program's media backend.
struct gst_media_settings {
    media_test_sources test_sources;
    // How long the link to the signalling service may stay silent before it counts as lost.
    std::chrono::milliseconds link_timeout{10000};
};

// The program's media backend on GStreamer: the conference engine, the signalling client on the
// meeting service's WebSocket server, and RTMP playback. The signalling login tells the engine
// where the media relay listens.
class gst_media_stack : public media::media_stack {
public:
    explicit gst_media_stack(gst_media_settings settings = {});

    // Once GStreamer's first initialisation ended.
    void whenReady(std::function<void()> ready) override;

    std::shared_ptr<media::media_engine> createEngine() override;
    std::shared_ptr<media::signalling_client> createSignalling(const std::string& appId) override;
    std::unique_ptr<media::rtmp_player> createRtmpPlayer(
        media::rtmp_player_events* events) override;

private:
    const gst_media_settings m_settings;
    const std::shared_ptr<relay_address> m_relay;
};

}  // namespace velorin::conference::gst
