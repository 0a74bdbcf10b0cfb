/*
 * Connects GStreamer's application elements to plain callbacks: encoded packets and I420 pictures
 * come out of an appsink, and bytes go into an appsrc. The sink handlers run on the pipeline's
 * streaming thread, pull one sample, lend its memory to the callback and release it. The callback
 * must therefore copy whatever it wants to keep.
 */
#include "conference/gst/gst_app_elements.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace velorin::conference::gst {

namespace {

GstFlowReturn on_packet(GstAppSink* sink, gpointer callback) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    // A null sample means the sink has ended or been stopped, so the flow ends too.
    if (!sample) return GST_FLOW_EOS;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        (*static_cast<const packet_callback*>(callback))(map.data, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    // The pulled sample is owned here, while its buffer is only borrowed from it; the buffer must
    // be unmapped before this.
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn on_frame(GstAppSink* sink, gpointer callback) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    GstVideoInfo info;
    GstVideoFrame mapped;
    // The format is checked before mapping because the loop below reads exactly three planes. A
    // sample that fails a check is skipped, and the stream goes on with GST_FLOW_OK.
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_I420 &&
        gst_video_frame_map(&mapped, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        media::video_frame frame;
        for (int plane = 0; plane < 3; ++plane) {
            frame.planes[plane] =
                static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, plane));
            // Rows may be padded, so the stride can exceed the plane's width: a 638-pixel luma row
            // may take 640 bytes.
            frame.strides[plane] = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, plane);
        }
        frame.width = GST_VIDEO_FRAME_WIDTH(&mapped);
        frame.height = GST_VIDEO_FRAME_HEIGHT(&mapped);
        (*static_cast<const frame_callback*>(callback))(frame);
        gst_video_frame_unmap(&mapped);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void connect(GstElement* appsink, GstFlowReturn (*handler)(GstAppSink*, gpointer),
             const void* callback) {
    // Zeroed, so the handlers not set here stay null.
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = handler;
    // The sink copies the struct but keeps the callback as a bare pointer, with no destroy
    // notification: the function object must outlive its use by the sink.
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, const_cast<void*>(callback),
                               nullptr);
}

}  // namespace

void forward_packets(GstElement* appsink, const packet_callback* callback) {
    connect(appsink, &on_packet, callback);
}

void forward_frames(GstElement* appsink, const frame_callback* callback) {
    connect(appsink, &on_frame, callback);
}

void push_bytes(GstElement* appsrc, const uint8_t* data, size_t size) {
    // Copies the bytes, so the caller may reuse its memory at once.
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    // Takes the buffer.
    gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer);
}

}  // namespace velorin::conference::gst
