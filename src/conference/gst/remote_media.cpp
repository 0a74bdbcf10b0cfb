/*
 * Decodes one participant's RTP in two separate pipelines, one for video and one for audio, each
 * built when push sees its first packet. The appsrc kept after a successful start also marks the
 * pipeline as running. Pictures leave through the frame callback; sound goes to the sink, and its
 * level messages set the loudness that volume reads from atomics.
 */
#include "conference/gst/remote_media.h"

#include "conference/gst/rtp_packet.h"
#include "conference/media/media_event_handler.h"

#include <gst/gst.h>

#include <algorithm>
#include <cmath>

namespace velorin::conference::gst {

namespace {

// No jitter buffer stands here, so packets are depayloaded in the order push gets them. The
// appsink keeps at most 2 pictures and drops the oldest when the callback is slower.
constexpr const char* kVideoDecodePipeline =
    "appsrc name=packets is-live=true format=time do-timestamp=true "
    "caps=application/x-rtp,media=video,clock-rate=90000,encoding-name=VP8,payload=96 ! "
    "rtpvp8depay ! vp8dec ! videoconvert ! video/x-raw,format=I420 ! "
    "appsink name=frames sync=false max-buffers=2 drop=true";

constexpr const char* kAudioDecodePipeline =
    "appsrc name=packets is-live=true format=time do-timestamp=true "
    "caps=application/x-rtp,media=audio,clock-rate=48000,encoding-name=OPUS,payload=111 ! "
    "rtpopusdepay ! opusdec ! audioconvert ! level name=meter interval=100000000 ! "
    "audioconvert ! audioresample ! queue name=tail";

// The loudness scale: 60 dB below full scale and quieter is 0, full scale is 255.
constexpr double kFloorDb = -60.0;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

remote_media::remote_media(frame_callback frames, gst_pipeline::error_callback errors)
    : m_frames(std::move(frames)), m_errors(std::move(errors)) {}

// Stopping comes first, since the running pipelines call back into m_frames and measured.
remote_media::~remote_media() {
    m_video.stop();
    m_audio.stop();
    if (m_videoIn) gst_object_unref(m_videoIn);
    if (m_audioIn) gst_object_unref(m_audioIn);
}

void remote_media::push(const uint8_t* data, size_t size, int payloadType) {
    // The packet that starts a pipeline is also the first one fed to it; when the start fails, or
    // for another payload type, the packet is dropped.
    if (payloadType == kVideoPayloadType && (m_videoIn || start_video()))
        push_bytes(m_videoIn, data, size);
    else if (payloadType == kAudioPayloadType && (m_audioIn || start_audio()))
        push_bytes(m_audioIn, data, size);
}

bool remote_media::start_video() {
    if (m_videoFailed) return false;
    // Set before the first attempt so that each early return leaves it set; it is cleared once the
    // start has succeeded.
    m_videoFailed = true;
    if (!m_video.build(kVideoDecodePipeline, "remote video")) return false;
    // Whatever stops the decoding pipeline, the participant's video is not shown.
    m_video.on_error([errors = m_errors](int, const std::string& message) {
        errors(media::kVideoDecodeFailure, message);
    });
    GstElement* frames = m_video.element("frames");
    forward_frames(frames, &m_frames);
    gst_object_unref(frames);
    if (!m_video.start()) return false;
    m_videoIn = m_video.element("packets");
    m_videoFailed = false;
    return true;
}

bool remote_media::start_audio() {
    if (m_audioFailed) return false;
    m_audioFailed = true;
    GstElement* speaker = first_usable_element({"pulsesink", "alsasink", "fakesink"});
    if (!speaker) return false;
    if (!m_audio.build(kAudioDecodePipeline, "remote audio")) {
        gst_object_unref(speaker);
        return false;
    }
    // The sink plays buffers as they arrive instead of holding each until its timestamp.
    g_object_set(speaker, "sync", FALSE, nullptr);
    if (!m_audio.append(speaker, "tail")) {
        m_audio.stop();
        return false;
    }
    m_audio.on_error(m_errors);
    m_audio.on_element_message([this](const GstStructure* content) { measured(content); });
    if (!m_audio.start()) return false;
    m_audioIn = m_audio.element("packets");
    m_audioFailed = false;
    return true;
}

void remote_media::measured(const GstStructure* level) {
    if (!gst_structure_has_name(level, "level")) return;
    const GValue* rms = gst_structure_get_value(level, "rms");
    if (!rms || !G_VALUE_HOLDS_BOXED(rms)) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const auto* channels = static_cast<const GValueArray*>(g_value_get_boxed(rms));
    if (!channels || channels->n_values == 0) return;
    const double db =
        g_value_get_double(g_value_array_get_nth(const_cast<GValueArray*>(channels), 0));
    G_GNUC_END_IGNORE_DEPRECATIONS
    const double scaled = std::isfinite(db) ? (db - kFloorDb) / -kFloorDb * 255.0 : 0.0;
    // A level of -15 dB scales to 191.25 and is stored as 191; silence, minus infinity, was set to
    // 0 above.
    m_volume = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    // Written after the volume, while volume reads it first, so a time found fresh comes with a
    // reading at least as new.
    m_measuredAtMs = now_ms();
}

// With fresh at 300 ms a reading 250 ms old is returned and one 350 ms old gives 0.
int remote_media::volume(std::chrono::milliseconds fresh) const {
    return now_ms() - m_measuredAtMs.load() <= fresh.count() ? m_volume.load() : 0;
}

}  // namespace velorin::conference::gst
