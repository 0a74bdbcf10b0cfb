#include "conference/gst/gst_media_stack.h"

#include "conference/gst/gst_rtmp_player.h"
#include "conference/gst/gst_runtime.h"
#include "conference/media/media_engine.h"
#include "conference/media/signalling_client.h"

namespace velorin::conference::gst {

std::unique_ptr<media::rtmp_player> gst_media_stack::createRtmpPlayer(
    media::rtmp_player_events* events) {
    if (!ensure_gstreamer()) return nullptr;
    return std::make_unique<gst_rtmp_player>(events);
}

}  // namespace velorin::conference::gst
