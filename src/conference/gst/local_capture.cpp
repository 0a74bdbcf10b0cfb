#include "conference/gst/local_capture.h"

#include "conference/gst/rtp_packet.h"
#include "conference/gst/x11_window.h"
#include "platform/pulse_connection.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QDebug>

namespace velorin::conference::gst {

namespace {

// Opus carries its own redundancy for a lost packet when told how lossy the network is. In
// near silence it sends a frame only every 400 ms (discontinuous transmission): the payloader
// drops the empty frames between. Silence itself never reaches it (see silence_gate).
#define VELORIN_OPUS_TO_PACKETS                                                  \
    "opusenc name=encoder inband-fec=true packet-loss-percentage=10 dtx=true ! " \
    "rtpopuspay name=pay dtx=true ! appsink name=packets sync=false"

constexpr const char* kAudioEncodePipeline =
    "audioconvert name=head ! audioresample ! audio/x-raw,rate=48000,channels=1 "
    "! " VELORIN_OPUS_TO_PACKETS;

// The echo canceller takes 48 kHz 16-bit mono: the rate and format the encoder gets anyway.
constexpr const char* kEchoCancelledPipeline =
    "audioconvert name=head ! audioresample ! audio/x-raw,format=S16LE,rate=48000,channels=1 ! "
    "webrtcdsp name=dsp echo-cancel=true noise-suppression=true gain-control=false ! "
    "audioconvert ! " VELORIN_OPUS_TO_PACKETS;

#undef VELORIN_OPUS_TO_PACKETS

// The preview branch drops pictures rather than hold the encoder back. Keyframes come at least
// every few seconds and at once when a receiver lost one; error resilience lets a receiver decode
// past a lost packet of a later picture.
constexpr const char* kVideoEncodePipeline =
    "videoconvert name=head ! videoscale ! videorate ! capsfilter name=size ! tee name=split "
    "split. ! queue ! vp8enc name=encoder deadline=1 cpu-used=8 end-usage=cbr error-resilient=1 "
    "min-force-key-unit-interval=100000000 ! rtpvp8pay name=pay mtu=1200 ! "
    "appsink name=packets sync=false "
    "split. ! queue leaky=downstream max-size-buffers=2 ! "
    "appsink name=preview sync=false max-buffers=2 drop=true";

// The encoder's frame: opusenc's default of 20 ms.
constexpr gint64 kOpusFrameMicroseconds = 20000;

// The longest run of pictures without a keyframe.
constexpr int kKeyframeSeconds = 3;

// videotestsrc's solid colour pattern; audiotestsrc's sine wave.
constexpr int kSolidColour = 17;
constexpr int kSineWave = 0;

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

void set_live(GstElement* source) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "is-live"))
        g_object_set(source, "is-live", TRUE, nullptr);
}

// A sound card is read a frame of the encoder's at a time: smaller reads only wake the
// streaming thread and the sound server's client more often for nothing, as the encoder waits
// for a whole frame anyway.
void read_by_frames(GstElement* source) {
    set_live(source);
    g_object_set(source, "latency-time", kOpusFrameMicroseconds, nullptr);
}

// The microphone: the sound server's default source, else ALSA's. Looked for at each start,
// which is once per join: a headset plugged in after a join that found none is heard from the
// next one. The server is asked first: a PulseAudio source that fails to open leaves its
// connection's descriptors and thread behind.
GstElement* microphone() {
    if (mardusk::velorin::util::pulse_connection().has_default_source())
        if (GstElement* found = first_usable_element({"pulsesrc"}, &read_by_frames)) return found;
    return first_usable_element({"alsasrc"}, &read_by_frames);
}

}  // namespace

local_capture::local_capture(uint32_t ssrc, media_test_sources testSources, packet_callback packets,
                             frame_callback preview, gst_pipeline::error_callback errors)
    : m_ssrc(ssrc),
      m_testSources(testSources),
      m_packets(std::move(packets)),
      m_preview(std::move(preview)),
      m_errors(std::move(errors)) {}

local_capture::~local_capture() {
    stop_video();
    stop_audio();
}

bool local_capture::start_audio(const std::string& echoProbe) {
    if (m_audio.running()) return true;
    GstElement* source = microphone();
    // A tone from the test source needs no echo cancelled: the canceller would take another
    // participant's tone of the same pitch for an echo of it.
    const bool cancelEcho = source && !echoProbe.empty();
    if (!source && m_testSources.tone)
        source = first_usable_element({"audiotestsrc"}, [](GstElement* tone) {
            set_live(tone);
            g_object_set(tone, "wave", kSineWave, nullptr);
        });
    if (!source) {
        qWarning() << "media: no microphone";
        return false;
    }
    if (!m_audio.build(cancelEcho ? kEchoCancelledPipeline : kAudioEncodePipeline, "microphone")) {
        gst_object_unref(source);
        return false;
    }
    if (cancelEcho) {
        GstElement* dsp = m_audio.element("dsp");
        g_object_set(dsp, "probe", echoProbe.c_str(), nullptr);
        gst_object_unref(dsp);
    }
    if (!m_audio.prepend(source, "head")) {
        m_audio.stop();
        return false;
    }
    m_audio.on_error(m_errors);
    // The encoder takes signed 16-bit samples only.
    GstElement* encoder = m_audio.element("encoder");
    GstPad* input = gst_element_get_static_pad(encoder, "sink");
    m_silence = silence_gate();
    m_silence.watch(input);
    gst_object_unref(input);
    gst_object_unref(encoder);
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
    if (!m_testSources.picture_colour) {
        qWarning() << "media: the camera does not open";
        return nullptr;
    }
    return first_usable_element({"videotestsrc"}, [&](GstElement* source) {
        g_object_set(source, "is-live", TRUE, "pattern", kSolidColour, "foreground-color",
                     0xff000000u | *m_testSources.picture_colour, nullptr);
    });
}

bool local_capture::start_video(const video_capture& capture) {
    stop_video();
    GstElement* source = video_source(capture);
    if (!source) return false;
    std::lock_guard<std::mutex> hold(m_videoLock);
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
    // Square pixels: the scaler keeps the source's aspect in the size asked for.
    GstCaps* caps = gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, capture.width,
        "height", G_TYPE_INT, capture.height, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1,
        "framerate", GST_TYPE_FRACTION, capture.frames_per_second, 1, nullptr);
    g_object_set(size, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(size);
    GstElement* encoder = m_video.element("encoder");
    g_object_set(encoder, "target-bitrate", capture.bitrate, "keyframe-max-dist",
                 capture.frames_per_second * kKeyframeSeconds, nullptr);
    gst_object_unref(encoder);
    set_payloader(m_video, m_ssrc, kVideoPayloadType);
    forward(m_video, "packets", &m_packets);
    GstElement* preview = m_video.element("preview");
    forward_frames(preview, &m_preview);
    gst_object_unref(preview);
    return m_video.start();
}

void local_capture::stop_video() {
    std::lock_guard<std::mutex> hold(m_videoLock);
    m_video.stop();
}

void local_capture::request_keyframe() {
    std::lock_guard<std::mutex> hold(m_videoLock);
    GstElement* encoder = m_video.element("encoder");
    if (!encoder) return;
    GstPad* output = gst_element_get_static_pad(encoder, "src");
    gst_pad_send_event(output,
                       gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(output);
    gst_object_unref(encoder);
}

}  // namespace velorin::conference::gst
