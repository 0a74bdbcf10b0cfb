#include "conference/gst/remote_video.h"

#include "conference/gst/gst_runtime.h"
#include "conference/gst/rtp_packet.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QDebug>

#include <string>
#include <utility>

namespace velorin::conference::gst {

namespace {

const std::string kVideoDecodePipeline =
    "appsrc name=packets is-live=true format=time do-timestamp=true "
    "caps=application/x-rtp,media=video,clock-rate=90000,encoding-name=VP8,payload=96 ! "
    "rtpjitterbuffer do-lost=true latency=" +
    std::to_string(remote_video::kJitterMs) +
    " ! rtpvp8depay name=depay wait-for-keyframe=true request-keyframe=true ! vp8dec max-errors=" +
    std::to_string(remote_video::kMaxDecodeErrors) +
    " ! videoconvert ! video/x-raw,format=I420 ! appsink name=frames sync=false max-buffers=2 "
    "drop=true";

// The largest picture a participant's video may have: a 4K screen. The decoder makes room for
// what a key frame declares, so one of 16383 x 16383 took every receiver to 2 GB.
constexpr int64_t kMaxVideoPixels = 3840 * 2160;

// The shortest interval between two keyframe requests: about a round trip.
constexpr int64_t kKeyframeRequestIntervalMs = 100;

// The depayloader asks upstream for a keyframe; the request ends here, on its way to the sender.
GstPadProbeReturn on_upstream_event(GstPad*, GstPadProbeInfo* info, gpointer video) {
    if (!gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) return GST_PAD_PROBE_OK;
    static_cast<std::function<void()>*>(video)->operator()();
    return GST_PAD_PROBE_DROP;
}

}  // namespace

remote_video::remote_video(frame_callback frames,
                           std::function<void(int width, int height)> firstPicture,
                           std::function<void()> wantKeyframe)
    : m_frames(std::move(frames)),
      m_firstPicture(std::move(firstPicture)),
      m_wantKeyframe(std::move(wantKeyframe)),
      m_counted([this](const media::video_frame& frame) {
          if (m_pictures++ == 0) m_firstPicture(frame.width, frame.height);
          m_frames(frame);
      }) {}

remote_video::~remote_video() {
    m_video.stop();
    if (m_input) gst_object_unref(m_input);
}

bool remote_video::start() {
    if (!m_video.build(kVideoDecodePipeline.c_str(), "remote video")) return false;
    // The pipeline logged the error; the participant's next keyframe starts a new decoder.
    m_video.on_error([this](int, const std::string&) {
        m_failed = true;
        ask_keyframe();
    });
    GstElement* frames = m_video.element("frames");
    forward_frames(frames, &m_counted);
    gst_object_unref(frames);
    GstElement* depay = m_video.element("depay");
    GstPad* input = gst_element_get_static_pad(depay, "sink");
    auto* ask = new std::function<void()>([this] { ask_keyframe(); });
    gst_pad_add_probe(input, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &on_upstream_event, ask,
                      [](gpointer owned) { delete static_cast<std::function<void()>*>(owned); });
    gst_object_unref(input);
    gst_object_unref(depay);
    if (!m_video.start()) return false;
    m_input = m_video.element("packets");
    return true;
}

void remote_video::push(const uint8_t* data, size_t size) {
    if (const auto declared = read_vp8_key_frame_size(data, size);
        declared && int64_t(declared->width) * declared->height > kMaxVideoPixels) {
        // Without its start the rest of the frame is dropped by the depayloader.
        if (!std::exchange(m_oversizeLogged, true))
            qWarning() << "media: key frames of" << declared->width << "x" << declared->height
                       << "are refused";
        return;
    }
    if (m_input) push_bytes(m_input, data, size);
}

void remote_video::ask_keyframe() {
    const int64_t now = steady_ms();
    int64_t asked = m_askedAtMs;
    if (now - asked < kKeyframeRequestIntervalMs) return;
    if (m_askedAtMs.compare_exchange_strong(asked, now)) m_wantKeyframe();
}

}  // namespace velorin::conference::gst
