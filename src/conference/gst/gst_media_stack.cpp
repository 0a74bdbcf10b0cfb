#include "conference/gst/gst_media_stack.h"

#include "conference/gst/gst_media_engine.h"
#include "conference/gst/gst_rtmp_player.h"
#include "conference/gst/gst_runtime.h"
#include "conference/gst/relay_address.h"
#include "conference/gst/ws_signalling_client.h"
#include "io/velorin_service.h"

#include <utility>

namespace velorin::conference::gst {

namespace {

// The signalling service lives beside the meeting service's WebSocket endpoint.
signalling_server meeting_service_signalling() {
    const VLIO::ServerInfo sdk = VLIO::VelorinService::instance().getSdkServer();
    return {sdk.scheme + "://" + sdk.host + ":" + sdk.port + "/signalling", sdk.host};
}

}  // namespace

gst_media_stack::gst_media_stack(gst_media_settings settings)
    : m_settings(settings), m_relay(std::make_shared<relay_address>()) {
    // The first initialisation may rebuild the plugin registry: started now, it has often ended
    // before a conference is joined, which waits for it off the GUI thread (whenReady).
    prepare_gstreamer();
}

void gst_media_stack::whenReady(std::function<void()> ready) {
    when_gstreamer_prepared(std::move(ready));
}

std::shared_ptr<media::media_engine> gst_media_stack::createEngine() {
    if (!ensure_gstreamer()) return nullptr;
    return std::make_shared<gst_media_engine>(m_relay, m_settings.test_sources);
}

std::shared_ptr<media::signalling_client> gst_media_stack::createSignalling(const std::string&) {
    return std::make_shared<ws_signalling_client>(&meeting_service_signalling, m_relay,
                                                  m_settings.link_timeout);
}

std::unique_ptr<media::rtmp_player> gst_media_stack::createRtmpPlayer(
    media::rtmp_player_events* events) {
    if (!ensure_gstreamer()) return nullptr;
    return std::make_unique<gst_rtmp_player>(events);
}

}  // namespace velorin::conference::gst
