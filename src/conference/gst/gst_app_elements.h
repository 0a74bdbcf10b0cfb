#pragma once

#include "conference/media/external_video_renderer.h"

#include <cstddef>
#include <cstdint>
#include <functional>

typedef struct _GstElement GstElement;

namespace velorin::conference::gst {

using packet_callback = std::function<void(const uint8_t* data, size_t size)>;
using frame_callback = std::function<void(const media::video_frame& frame)>;

// Hands every buffer of the app sink to the callback, on the streaming thread. The callback must
// outlive the sink's pipeline.
void forward_packets(GstElement* appsink, const packet_callback* callback);
// Hands every I420 picture of the app sink to the callback, planes mapped for the call only.
void forward_frames(GstElement* appsink, const frame_callback* callback);
// Queues a copy of the bytes into the app source.
void push_bytes(GstElement* appsrc, const uint8_t* data, size_t size);

}  // namespace velorin::conference::gst
