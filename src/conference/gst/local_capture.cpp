#include "conference/gst/local_capture.h"

#include "conference/gst/rtp_packet.h"
#include "conference/gst/x11_window.h"

#include <gst/gst.h>

#include <QDebug>

namespace velorin::conference::gst {

namespace {

constexpr const char* kAudioEncodePipeline =
    "audioconvert name=head ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
    "opusenc ! rtpopuspay name=pay ! appsink name=packets sync=false";

// The preview branch drops pictures rather than hold the encoder back.
constexpr const char* kVideoEncodePipeline =
    "videoconvert name=head ! videoscale ! videorate ! capsfilter name=size ! tee name=split "
    "split. ! queue ! vp8enc deadline=1 cpu-used=8 keyframe-max-dist=15 ! "
    "rtpvp8pay name=pay mtu=1200 ! appsink name=packets sync=false "
    "split. ! queue leaky=downstream max-size-buffers=2 ! "
    "appsink name=preview sync=false max-buffers=2 drop=true";

// videotestsrc's solid colour pattern.
constexpr int kSolidColour = 17;

void set_payloader(const gst_pipeline& pipeline, uint32_t ssrc, int payloadType) {
    GstElement* pay = pipeline.element("pay");
    g_object_set(pay, "ssrc", ssrc, "pt", payloadType, nullptr);
    gst_object_unref(pay);
}

void forward(const gst_pipeline& pipeline, const char* sink, const packet_callback* packets) {
    GstElement* found = pipeline.element(sink);
    forward_packets(found, packets);
    gst_object_unref(found);
}

}  // namespace

local_capture::local_capture(uint32_t ssrc, std::optional<uint32_t> testColour,
                             packet_callback packets, frame_callback preview,
                             gst_pipeline::error_callback errors)
    : m_ssrc(ssrc),
      m_testColour(testColour),
      m_packets(std::move(packets)),
      m_preview(std::move(preview)),
      m_errors(std::move(errors)) {}

local_capture::~local_capture() {
    stop_video();
    stop_audio();
}

bool local_capture::start_audio() {
    if (m_audio.running()) return true;
    GstElement* source =
        first_usable_element({"pulsesrc", "alsasrc", "audiotestsrc"}, [](GstElement* candidate) {
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(candidate), "is-live"))
                g_object_set(candidate, "is-live", TRUE, nullptr);
        });
    if (!source) {
        qWarning() << "media: no audio source";
        return false;
    }
    if (!m_audio.build(kAudioEncodePipeline, "microphone")) {
        gst_object_unref(source);
        return false;
    }
    if (!m_audio.prepend(source, "head")) {
        m_audio.stop();
        return false;
    }
    m_audio.on_error(m_errors);
    set_payloader(m_audio, m_ssrc, kAudioPayloadType);
    forward(m_audio, "packets", &m_packets);
    return m_audio.start();
}

void local_capture::stop_audio() {
    m_audio.stop();
}

GstElement* local_capture::video_source(const video_capture& capture) const {
    if (capture.screen && capture.window && !window_is_viewable(capture.window)) {
        qWarning() << "media: the window to share is gone";
        return nullptr;
    }
    if (capture.screen)
        return first_usable_element({"ximagesrc"}, [&](GstElement* source) {
            g_object_set(source, "use-damage", FALSE, "show-pointer", FALSE, nullptr);
            if (capture.window) g_object_set(source, "xid", capture.window, nullptr);
        });
    if (!capture.device_id.empty())
        if (GstElement* camera = first_usable_element({"v4l2src"}, [&](GstElement* source) {
                g_object_set(source, "device", capture.device_id.c_str(), nullptr);
            }))
            return camera;
    return first_usable_element({"videotestsrc"}, [&](GstElement* source) {
        g_object_set(source, "is-live", TRUE, nullptr);
        if (m_testColour)
            g_object_set(source, "pattern", kSolidColour, "foreground-color",
                         0xff000000u | *m_testColour, nullptr);
    });
}

bool local_capture::start_video(const video_capture& capture) {
    stop_video();
    GstElement* source = video_source(capture);
    if (!source) {
        qWarning() << "media: no video source";
        return false;
    }
    if (!m_video.build(kVideoEncodePipeline, "local video")) {
        gst_object_unref(source);
        return false;
    }
    if (!m_video.prepend(source, "head")) {
        m_video.stop();
        return false;
    }
    m_video.on_error(m_errors);
    GstElement* size = m_video.element("size");
    GstCaps* caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                            capture.width, "height", G_TYPE_INT, capture.height, "framerate",
                            GST_TYPE_FRACTION, capture.frames_per_second, 1, nullptr);
    g_object_set(size, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(size);
    set_payloader(m_video, m_ssrc, kVideoPayloadType);
    forward(m_video, "packets", &m_packets);
    GstElement* preview = m_video.element("preview");
    forward_frames(preview, &m_preview);
    gst_object_unref(preview);
    return m_video.start();
}

void local_capture::stop_video() {
    m_video.stop();
}

}  // namespace velorin::conference::gst
