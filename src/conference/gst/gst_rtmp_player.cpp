/*
 * Plays the video of an RTMP stream: startPlay builds the pipeline, and each decoded picture goes
 * from the appsink through deliver to the frame callback. Bus errors and the end of the stream go
 * through closed to the events object. Both paths run on GStreamer's threads with a raw pointer to
 * the player, so stopPlay, which the destructor also calls, must end them before the player goes.
 */
#include "conference/gst/gst_rtmp_player.h"

#include "conference/gst/gst_pipeline.h"
#include "conference/gst/gst_runtime.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QDebug>

namespace velorin::conference::gst {

namespace {

// The URL is set as a property, never parsed into the description.
constexpr const char* kPipeline =
    "rtmp2src name=source ! flvdemux name=demux demux.video ! queue ! decodebin ! videoconvert ! "
    "video/x-raw,format=I420 ! appsink name=sink sync=false max-buffers=4 drop=true";

GstFlowReturn on_sample(GstAppSink* sink, gpointer player) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    // There is no sample once the stream has ended or the sink is stopping.
    if (!sample) return GST_FLOW_EOS;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        // The pixels are mapped only for the duration of this call, so the frame callback must
        // copy what it keeps. A picture that cannot be mapped is skipped and the stream goes on.
        static_cast<gst_rtmp_player*>(player)->deliver(
            static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
            GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
            GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1),
            GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 2));
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstBusSyncReply on_player_bus(GstBus*, GstMessage* message, gpointer player) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        qWarning() << "rtmp player error:" << (error ? error->message : "");
        // An error without details is reported as -1, which keeps it apart from the 0 of a normal
        // end.
        static_cast<gst_rtmp_player*>(player)->closed(error ? error->code : -1);
        g_clear_error(&error);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        static_cast<gst_rtmp_player*>(player)->closed(0);
    }
    return GST_BUS_PASS;
}

}  // namespace

// The events object is used without a null check and is not owned: it must be valid for as long as
// the pipeline can run.
gst_rtmp_player::gst_rtmp_player(media::rtmp_player_events* events) : m_events(events) {}

gst_rtmp_player::~gst_rtmp_player() {
    stopPlay();
}

int gst_rtmp_player::startPlay(const std::string& url, int) {
    if (m_pipeline || !ensure_gstreamer()) return -1;
    GError* error = nullptr;
    m_pipeline = gst_parse_launch(kPipeline, &error);
    // gst_parse_launch can return a partial pipeline together with an error. It is discarded and
    // the pointer cleared, so that a later startPlay is not refused as a second start.
    if (!m_pipeline || error) {
        qWarning() << "rtmp player pipeline:" << (error ? error->message : "");
        g_clear_error(&error);
        if (m_pipeline) gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        return -1;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(m_pipeline), "source");
    g_object_set(source, "location", url.c_str(), nullptr);
    gst_object_unref(source);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &on_sample;
    // The appsink copies the callback table, so a local one is enough.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_object_unref(sink);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &on_player_bus, this, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stopPlay();
        return -1;
    }
    return 0;
}

void gst_rtmp_player::stopPlay() {
    if (!m_pipeline) return;
    release_pipeline(m_pipeline);
    // Reset only after the streaming threads have ended, since a late picture could otherwise set
    // it again. The next start then announces its first picture anew.
    m_playing = false;
}

void gst_rtmp_player::deliver(const uint8_t* data, int width, int height, int yStride, int uStride,
                              int vStride) {
    // The exchange lets only the first picture report that playback began.
    if (!m_playing.exchange(true)) m_events->on_play_ok();
    if (m_callback) m_callback(data, width, height, yStride, uStride, vStride);
}

void gst_rtmp_player::closed(int code) {
    if (!m_closed.exchange(true)) m_events->on_closed(code);
}

}  // namespace velorin::conference::gst
