#pragma once

#include "conference/media/media_stack.h"

namespace velorin::conference::gst {

// The program's media backend on GStreamer. It plays RTMP; the conference engine and its
// signalling are not part of it yet, so a join reports that no engine can be made.
class gst_media_stack : public media::media_stack {
public:
    std::shared_ptr<media::media_engine> createEngine() override { return nullptr; }
    std::shared_ptr<media::signalling_client> createSignalling(const std::string&) override {
        return nullptr;
    }
    std::unique_ptr<media::rtmp_player> createRtmpPlayer(
        media::rtmp_player_events* events) override;
};

}  // namespace velorin::conference::gst
