/*
 * Runs one participant's side of a call: captured packets go out over the relay link, and incoming
 * datagrams are sorted into keyframe requests, media and JSON notices. A join builds the link, the
 * remote participants and the capture; a leave takes the link down first, so that nothing arrives
 * while the rest is stopped. Shared state sits under m_lock, and the link and handler pointers are
 * copied out under it and used after its release. Where locks nest, m_captureLock or
 * m_reporterLock is taken before m_lock, so code that holds m_lock must take neither.
 */
#include "conference/gst/gst_media_engine.h"

#include "conference/gst/gst_media_parameters.h"
#include "conference/gst/gst_runtime.h"
#include "conference/gst/gst_video_devices.h"
#include "conference/gst/relay_address.h"
#include "conference/gst/relay_link.h"
#include "conference/gst/rtp_packet.h"
#include "conference/gst/x11_window.h"
#include "conference/media/external_video_renderer.h"
#include "conference/media/media_event_handler.h"

#include <gst/gst.h>
#include <nlohmann/json.hpp>

#include <QDebug>

#include <algorithm>
#include <tuple>

namespace velorin::conference::gst {

namespace {

using json = nlohmann::json;

// The engine's error for a call it cannot serve now (no relay known).
constexpr int kNotReady = -7;
// The handler's error code for a channel key the relay refused.
constexpr int kInvalidChannelKey = 110;
// Serves both as the handler's code for a failing pipeline and as the return value of a video
// start that did not work.
constexpr int kMediaFailure = 1;
// Profiles from this one on are for the screen: larger pictures at fewer frames.
constexpr int kScreenProfileFrom = 50;
// A camera's picture, and the largest a screen's may be in its own aspect.
struct video_profile {
    int width, height, frames_per_second, bitrate;
};
constexpr video_profile kCameraProfile{320, 240, 15, 400000};
constexpr video_profile kScreenProfile{1280, 720, 5, 1130000};
// Audio measured longer ago than this counts as silence.
constexpr std::chrono::milliseconds kFreshVolume{400};
// How often the others' sound is looked at for quiet without volume reports.
constexpr std::chrono::milliseconds kQuietCheck{500};

// A uid that is missing, negative or not an integer becomes 0, which on_notice takes as no
// participant.
unsigned uid_of(const json& notice) {
    const auto found = notice.find("uid");
    return found != notice.end() && found->is_number_unsigned() ? found->get<unsigned>() : 0;
}

// The largest even size of the source's aspect that fits the box, never larger than the source.
std::pair<int, int> fitted(std::pair<int, int> source, int boxWidth, int boxHeight) {
    // The smallest of the three ratios wins. A 2560x1080 source in a 1280x720 box gives 1.0, 0.5
    // and 0.67, so 0.5 and 1280x540; an 801x601 source keeps 1.0 and only loses its odd pixels,
    // 800x600.
    const double scale =
        std::min({1.0, double(boxWidth) / source.first, double(boxHeight) / source.second});
    // Clearing the lowest bit rounds an odd side down, and the floor of 2 keeps a very thin source
    // from ending at 0.
    const auto even = [](double side) { return std::max(2, int(side) & ~1); };
    return {even(source.first * scale), even(source.second * scale)};
}

}  // namespace

gst_media_engine::gst_media_engine(std::shared_ptr<relay_address> relay,
                                   media_test_sources testSources)
    : m_relay(std::move(relay)), m_testSources(testSources) {
    // Fills m_profile, so that a preview started before any profile call already has a size, a
    // rate and a bitrate.
    setVideoProfile(0, false);
}

gst_media_engine::~gst_media_engine() {
    // Also stops a preview that runs without a channel, but keeps the capture object itself, which
    // goes below under its own lock.
    leaveChannel();
    std::lock_guard<std::mutex> hold(m_captureLock);
    m_capture.reset();
}

int gst_media_engine::initialize(const media::engine_context& context) {
    // The handler is registered first and stays registered even when GStreamer cannot be started.
    registerEventHandler(context.handler);
    return ensure_gstreamer() ? 0 : kNotReady;
}

// Only the pointer is kept. A report under way on another thread works with the copy it took, so a
// replaced handler must stay alive until that report returns.
void gst_media_engine::registerEventHandler(media::media_event_handler* handler) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_handler = handler;
}

media::media_event_handler* gst_media_engine::handler() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_handler;
}

// The returned share keeps the participants alive for the caller even when a leave drops m_remote
// meanwhile.
std::shared_ptr<remote_participants> gst_media_engine::remote() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_remote;
}

std::shared_ptr<media::media_parameters> gst_media_engine::queryParameters() {
    // Needs the engine to be owned by a shared_ptr: otherwise the weak pointer is empty and the
    // parameters refuse every key.
    return std::make_shared<gst_media_parameters>(weak_from_this());
}

std::shared_ptr<media::video_device_manager> gst_media_engine::queryDeviceManager() {
    return std::make_shared<gst_video_devices>(weak_from_this());
}

bool gst_media_engine::registerVideoRenderFactory(media::external_video_render_factory* factory) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_factory = factory;
    // Renderers of the previous factory are let go; the canvases stay, so the next picture of each
    // uid asks the new factory for one.
    m_renderers.clear();
    return true;
}

std::string gst_media_engine::getVersion(int* build) {
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    if (build) *build = static_cast<int>(micro);
    return "gstreamer " + std::to_string(major) + "." + std::to_string(minor);
}

// Whatever can refuse the join is tried before any state changes: with no relay, another channel's
// name or a link that does not open, a call already running goes on untouched. A return of 0 means
// the request was sent; the relay's answer comes later as a notice.
int gst_media_engine::joinChannel(const std::string& key, const std::string& channel, const char*,
                                  unsigned uid) {
    std::string host;
    int port = 0;
    if (!m_relay->get(host, port)) {
        qWarning() << "media: no relay known, sign in first";
        return kNotReady;
    }
    bool rejoin;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        rejoin = m_link != nullptr;
        if (rejoin && channel != m_channel) return kRefused;
    }
    // The callback holds a bare pointer to the engine, so the link has to end before the engine
    // does, which the destructor ensures through leaveChannel.
    auto link = std::make_shared<relay_link>(
        [this](const uint8_t* data, size_t size) { received(data, size); });
    if (!link->open(host, port)) return kNotReady;
    std::shared_ptr<remote_participants> others = remote();
    if (!others) {
        others = std::make_shared<remote_participants>(
            [this](uint32_t sender, const media::video_frame& frame) { deliver(sender, frame); },
            [this](uint32_t sender, int width, int height) {
                if (auto* events = handler())
                    events->onFirstRemoteVideoFrame(sender, width, height, 0);
            },
            [this](uint32_t sender) { ask_keyframe(sender); },
            [this](int code, const std::string& message) { report_errors(code, message); });
        // A failed start is only logged: the join goes on, and the own sound and picture are still
        // sent.
        if (!others->start()) qWarning() << "media: the others cannot be heard";
    }
    std::shared_ptr<relay_link> previous;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The old link is moved out rather than overwritten here: its end waits for its thread,
        // whose callbacks take m_lock, so it must not happen inside this block.
        previous.swap(m_link);
        m_link = link;
        m_remote = others;
        m_channel = channel;
        m_uid = uid;
        m_rejoining = rejoin;
    }
    // Joins the old link's thread: nothing of the old link arrives afterwards. The relay tells
    // who is in the channel anew.
    previous.reset();
    // Comes after the old link's end, or a late notice from it could announce a participant again
    // in the emptied list.
    if (rejoin) others->clear();
    m_overLimitReported = false;
    renew_capture(uid);
    // Sent only once m_link, m_remote and m_uid are set, because the answer arrives on the link's
    // thread and on_notice reads them there.
    link->send(json{{"join", {{"channel", channel}, {"uid", uid}, {"key", key}}}}.dump());
    // Needs the capture from renew_capture and the link in m_link: without the first it does
    // nothing, without the second it closes the microphone.
    switch_microphone();
    int interval;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        interval = m_volumeIntervalMs;
    }
    // Hands the stored interval back unchanged. The point is to start the reporter, which an
    // earlier call without a link could not do.
    set_volume_interval(interval);
    return 0;
}

// Takes no argument and derives the wanted state from m_audioMuted and m_link, so the join and the
// mute switch can both call it in any order.
void gst_media_engine::switch_microphone() {
    bool recording;
    {
        // The switch and the join may race: whoever comes last here sees the newest state.
        std::lock_guard<std::mutex> hold(m_captureLock);
        bool closed;
        std::string echoProbe;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            closed = m_audioMuted || !m_link;
            if (m_remote) echoProbe = m_remote->echo_probe();
        }
        // Before the first join or preview there is no capture. A mute set then is only
        // remembered, and the join applies it when it comes here.
        if (!m_capture) return;
        // A muted microphone is closed: nothing is recorded, cancelled or encoded.
        if (closed) {
            m_capture->stop_audio();
            return;
        }
        // The result is carried out of the block, so that the handler is told after m_captureLock
        // is released.
        recording = m_capture->start_audio(echoProbe);
    }
    if (auto* events = handler())
        events->onLocalAudioStateChanged(recording ? media::audio_recording : media::audio_failed,
                                         recording ? media::audio_ok : media::audio_no_device);
}

// Outside a channel this still stops a running preview, but sends nothing to the relay and reports
// nothing, since both depend on a link having been there.
int gst_media_engine::leaveChannel() {
    std::shared_ptr<relay_link> link;
    std::shared_ptr<remote_participants> others;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // From here on send_control and send_media find no link, and set_volume_interval starts no
        // reporter.
        link.swap(m_link);
        others.swap(m_remote);
        // Cleared so that the next join's renew_capture does not start the stopped video again.
        m_video.reset();
    }
    const bool wasIn = link != nullptr;
    if (link) link->send(json{{"leave", true}}.dump());
    // Joins the link's thread: no packet or notice arrives afterwards.
    link.reset();
    // The reporter takes a share of the participants in each round, so it ends before they are let
    // go below.
    stop_reporter();
    {
        std::lock_guard<std::mutex> hold(m_captureLock);
        if (m_capture) {
            m_capture->stop_video();
            m_capture->stop_audio();
        }
    }
    // The decoders' streaming threads end here, outside every lock they might reach.
    others.reset();
    {
        // The local canvas under uid 0 outlives the channel, so a preview can be shown again
        // without a new setup. The other entries belong to participants of the channel just left.
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto view = m_views.begin(); view != m_views.end();)
            view = view->first == 0 ? std::next(view) : m_views.erase(view);
        for (auto renderer = m_renderers.begin(); renderer != m_renderers.end();)
            renderer = renderer->first == 0 ? std::next(renderer) : m_renderers.erase(renderer);
    }
    if (wasIn)
        if (auto* events = handler()) events->onLeaveChannel();
    return 0;
}

int gst_media_engine::setupLocalVideo(const media::video_canvas& canvas) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (canvas.view)
        m_views[0] = *canvas.view;
    else
        m_views.erase(0);
    // Dropping the renderer makes the next local picture ask the factory for one with the new
    // canvas; without a canvas, deliver drops the picture.
    m_renderers.erase(0);
    return 0;
}

int gst_media_engine::setupRemoteVideo(const media::video_canvas& canvas) {
    // Key 0 in m_views and m_renderers is the local video, so a remote canvas under it would
    // replace the own picture.
    if (canvas.uid == 0) return kRefused;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (canvas.view)
            m_views[canvas.uid] = *canvas.view;
        else
            m_views.erase(canvas.uid);
        m_renderers.erase(canvas.uid);
    }
    // Outside the lock: a decoder that goes ends its threads, which deliver under it.
    if (const auto others = remote()) others->show(canvas.uid, canvas.view != nullptr);
    return 0;
}

// Numbers select one of two profiles: 49 gives 320x240 at 15 frames, 50 gives 1280x720 at 5, and
// 50 with swapped sides 720x1280. The choice is read at the next start, so a running capture keeps
// its size.
int gst_media_engine::setVideoProfile(int profile, bool swapWidthAndHeight) {
    const video_profile& chosen = profile >= kScreenProfileFrom ? kScreenProfile : kCameraProfile;
    std::lock_guard<std::mutex> hold(m_lock);
    m_profile.width = swapWidthAndHeight ? chosen.height : chosen.width;
    m_profile.height = swapWidthAndHeight ? chosen.width : chosen.height;
    m_profile.frames_per_second = chosen.frames_per_second;
    m_profile.bitrate = chosen.bitrate;
    return 0;
}

int gst_media_engine::startPreview() {
    video_capture capture;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Works on a copy, so that the camera id and the screen flag do not end up in the profile
        // that screen captures start from.
        capture = m_profile;
        capture.device_id = m_cameraId;
    }
    capture.screen = false;
    return start_video(capture);
}

int gst_media_engine::stopPreview() {
    return stop_video();
}

int gst_media_engine::startScreenCapture(long windowHandle, int frequency, const void*,
                                         int bitrate) {
    video_capture capture;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        capture = m_profile;
    }
    capture.screen = true;
    capture.window = static_cast<unsigned long>(windowHandle);
    // When no size can be found, the profile's width and height are used as they are.
    if (const auto size = window_size(capture.window))
        std::tie(capture.width, capture.height) = fitted(*size, capture.width, capture.height);
    if (frequency > 0) capture.frames_per_second = frequency;
    if (bitrate > 0) capture.bitrate = bitrate;
    return start_video(capture);
}

int gst_media_engine::stopScreenCapture() {
    return stop_video();
}

int gst_media_engine::start_video(video_capture capture) {
    uint32_t uid;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        uid = m_uid;
        // Recorded before the start, so that a keyframe request is served from the first packet on
        // and a join that replaces the capture meanwhile carries the video over.
        m_video = capture;
    }
    // Also guarantees that m_capture exists, which the call below relies on.
    renew_capture(uid);
    bool started;
    {
        std::lock_guard<std::mutex> hold(m_captureLock);
        started = m_capture->start_video(capture);
    }
    if (started) return 0;
    std::lock_guard<std::mutex> hold(m_lock);
    // Without this a later renew_capture would try the failed video again.
    m_video.reset();
    return kMediaFailure;
}

int gst_media_engine::stop_video() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Cleared before the capture stops, so that a capture renewed from here on does not bring
        // the video back.
        m_video.reset();
    }
    {
        std::lock_guard<std::mutex> hold(m_captureLock);
        if (m_capture) m_capture->stop_video();
    }
    send_control(json{{"video", false}}.dump());
    return 0;
}

void gst_media_engine::renew_capture(uint32_t uid) {
    std::lock_guard<std::mutex> hold(m_captureLock);
    // A rejoin under the same uid ends here, and sound and video run on without a break. Only a
    // changed uid, as from a preview under 0 to the join's uid, needs a new capture.
    if (m_capture && m_capture->ssrc() == uid) return;
    std::optional<video_capture> video;
    std::string echoProbe;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        video = m_video;
        if (m_remote) echoProbe = m_remote->echo_probe();
    }
    // Asked before the old capture goes, since it alone knows whether its audio runs; the video is
    // remembered in m_video.
    const bool audio = m_capture && m_capture->audio_running();
    // The old capture's streaming threads end before the new one starts.
    m_capture.reset();
    // These callbacks run on streaming threads and must not take m_captureLock: it is held while
    // the old capture's threads are waited for, and neither side would get on.
    m_capture = std::make_unique<local_capture>(
        uid, m_testSources, [this](const uint8_t* data, size_t size) { send_media(data, size); },
        [this](const media::video_frame& frame) { deliver(0, frame); },
        [this](int code, const std::string& message) { report_errors(code, message); });
    if (audio) m_capture->start_audio(echoProbe);
    if (video) m_capture->start_video(*video);
}

void gst_media_engine::mute_local_audio(bool muted) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The switch comes under two keys at once: the others hear of it once.
        if (m_audioMuted == muted) return;
        // Outside a channel the message below goes nowhere, and the flag waits for the join.
        m_audioMuted = muted;
    }
    send_control(json{{"muteAudio", muted}}.dump());
    switch_microphone();
}

void gst_media_engine::mute_local_video(bool muted) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_videoMuted == muted) return;
        // Unlike a muted microphone, the video capture keeps running: the local picture goes on
        // and send_media holds the packets back.
        m_videoMuted = muted;
    }
    // The relay tells the others the video went on again with its next packet.
    if (muted) send_control(json{{"video", false}}.dump());
}

void gst_media_engine::set_camera(const std::string& deviceId) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Read by the next startPreview; a running capture keeps its camera.
    m_cameraId = deviceId;
}

remote_participants::received gst_media_engine::receive_counts(unsigned uid) const {
    const auto others = remote();
    return others ? others->counts(uid) : remote_participants::received{};
}

bool gst_media_engine::playing_others() const {
    const auto others = remote();
    return others && others->sound_playing();
}

remote_participants::decoders gst_media_engine::decoders() const {
    const auto others = remote();
    return others ? others->decoding() : remote_participants::decoders{};
}

// Text sent while there is no link is dropped, not queued. The copied share keeps the link alive
// during the send without holding m_lock.
void gst_media_engine::send_control(const std::string& text) {
    std::shared_ptr<relay_link> link;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        link = m_link;
    }
    if (link) link->send(text);
}

void gst_media_engine::send_media(const uint8_t* data, size_t size) {
    std::shared_ptr<relay_link> link;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The mute is checked for each packet, so those still in the pipeline when a mute comes
        // are held back too. Payload types other than the two pass regardless.
        const int kind = read_rtp_header(data, size).payload_type;
        const bool muted = (m_audioMuted && kind == kAudioPayloadType) ||
                           (m_videoMuted && kind == kVideoPayloadType);
        if (!muted) link = m_link;
    }
    if (link) link->send(data, size);
}

void gst_media_engine::ask_keyframe(uint32_t sender) {
    std::shared_ptr<relay_link> link;
    uint32_t self;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        link = m_link;
        self = m_uid;
    }
    if (!link) return;
    // The own uid goes in as the requester and the participant's as the wanted media;
    // on_keyframe_request compares the latter with its own uid at the other end.
    const auto request = make_keyframe_request(self, sender);
    link->send(request.data(), request.size());
}

void gst_media_engine::received(const uint8_t* data, size_t size) {
    // RTCP is sorted out first because it carries the same version bits as RTP. JSON text differs
    // in its first byte: an opening brace is 0x7b, with top bits 01 where RTP version 2 has 10.
    if (is_rtcp(data, size)) return on_keyframe_request(data, size);
    const rtp_header header = read_rtp_header(data, size);
    if (!header.valid) return on_notice(std::string(reinterpret_cast<const char*>(data), size));
    if (const auto others = remote()) others->receive(header.ssrc, header.payload_type, data, size);
}

void gst_media_engine::on_keyframe_request(const uint8_t* data, size_t size) {
    const keyframe_request request = read_keyframe_request(data, size);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only a request for this participant's own video is served.
        if (!request.valid || request.media != m_uid || !m_video) return;
    }
    // Asked last, so that the pacer counts only requests that are meant for this video.
    if (!m_keyframes.answer(request.sender, steady_ms())) return;
    // Taken on the link's thread, so a link must not be ended while m_captureLock is held.
    std::lock_guard<std::mutex> hold(m_captureLock);
    if (m_capture) m_capture->request_keyframe();
}

void gst_media_engine::on_notice(const std::string& text) {
    // Parsing without exceptions turns broken text into a discarded value, which the object check
    // below catches.
    const json notice = json::parse(text, nullptr, false);
    if (!notice.is_object() || !notice.contains("notice") || !notice["notice"].is_string()) {
        if (const auto note = m_malformedLog.admit())
            qWarning() << "media relay: malformed message dropped" << note->c_str();
        return;
    }
    const std::string kind = notice["notice"];
    const unsigned uid = uid_of(notice);
    auto* events = handler();
    const auto others = remote();
    // Once a leave has taken m_remote, a late notice ends here.
    if (!others) return;
    // An acceptance or a refusal concerns this participant and needs no uid, so both are handled
    // before the check for 0.
    if (kind == "accepted") {
        std::string channel;
        uint32_t self;
        bool rejoined;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            channel = m_channel;
            self = m_uid;
            // Read and cleared in one step, even without a handler, so the flag counts for one
            // acceptance only.
            rejoined = m_rejoining;
            m_rejoining = false;
        }
        if (!events) return;
        if (rejoined)
            events->onRejoinChannelSuccess(channel, self, 0);
        else
            events->onJoinChannelSuccess(channel, self, 0);
    } else if (kind == "refused") {
        // The link stays up after a refusal, until a leave or a join with another key.
        if (events) events->onError(kInvalidChannelKey, "channel key refused");
    } else if (uid == 0) {
        qWarning() << "media relay: notice without participant dropped";
    } else if (kind == "joined") {
        // A repeated notice for a known participant is not reported twice.
        if (others->knows(uid)) return;
        if (!others->announce(uid)) {
            // Once per join, not once per notice of a flood.
            if (!m_overLimitReported.exchange(true))
                qWarning() << "media relay: participants over the limit ignored";
            return;
        }
        if (events) events->onUserJoined(uid, 0);
    } else if (!others->knows(uid)) {
        // Nothing is reported of a participant the relay did not announce.
    } else if (kind == "offline") {
        others->forget(uid);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // The canvas in m_views stays, so a participant who comes back gets a new renderer
            // with the same view.
            m_renderers.erase(uid);
        }
        // For the two kinds below, a missing or non-boolean flag fails the condition and the
        // notice is passed over.
        if (events) events->onUserOffline(uid, 0);
    } else if (kind == "video" && notice.value("on", json()).is_boolean()) {
        const bool on = notice["on"];
        if (!on) others->video_stopped(uid);
        if (events) events->onUserEnableVideo(uid, on);
    } else if (kind == "muteAudio" && notice.value("muted", json()).is_boolean()) {
        if (events) events->onUserMuteAudio(uid, notice["muted"].get<bool>());
    }
}

// Looks up the renderer, or the canvas and factory to make one, under m_lock, and does the rest
// without it. Runs for the local video with uid 0 and for the others with their sender's uid.
void gst_media_engine::deliver(unsigned uid, const media::video_frame& frame) {
    std::shared_ptr<media::external_video_renderer> renderer;
    std::string view;
    media::external_video_render_factory* factory = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto known = m_renderers.find(uid);
        if (known != m_renderers.end()) {
            renderer = known->second;
        } else {
            const auto named = m_views.find(uid);
            // No canvas for this participant yet: the picture is not shown.
            if (named == m_views.end() || !m_factory) return;
            view = named->second;
            factory = m_factory;
        }
    }
    if (!renderer) {
        media::render_context context;
        // Points at a local string, so the factory and the renderer must copy what they want to
        // keep beyond this call.
        context.view = &view;
        renderer = factory->createRenderer(context);
        // Nothing is stored on failure, so the next picture tries again.
        if (!renderer) return;
        renderer->initialize();
        std::lock_guard<std::mutex> hold(m_lock);
        // Stored only after initialize, so a later picture finds a renderer that is ready.
        m_renderers[uid] = renderer;
    }
    // The local share keeps the renderer alive even if its canvas is taken away during the call.
    renderer->deliverFrame(frame, 0, false);
}

void gst_media_engine::report_errors(int, const std::string& message) {
    // Pipelines report their own codes; the handler hears of a failing local capture or output.
    // A participant's video that cannot be decoded never comes here: it is that picture's alone.
    if (auto* events = handler()) events->onError(kMediaFailure, message.c_str());
}

void gst_media_engine::set_volume_interval(int milliseconds) {
    // The link is looked at under the reporter's lock: a leave clears the link before it stops
    // the reporter there, so no reporter starts, nor clears the stop of the one being joined,
    // once the leave has taken its turn.
    std::lock_guard<std::mutex> reporting(m_reporterLock);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_volumeIntervalMs = milliseconds;
        // Without volume reports the reporter still pauses the others' sound when it is quiet.
        if (!m_link) return;
    }
    // A running reporter reads the interval anew each round, so it needs no restart. The wait
    // under way is not cut short: a change from 2000 to 200 may take two seconds to show.
    if (m_reporter.joinable()) return;
    m_reporterStop = false;
    m_reporter = std::thread([this] { report_volumes(); });
}

void gst_media_engine::stop_reporter() {
    std::thread reporter;
    {
        std::lock_guard<std::mutex> hold(m_reporterLock);
        m_reporterStop = true;
        // The thread is moved out and joined without m_reporterLock, which it needs to wake up and
        // see the stop.
        reporter.swap(m_reporter);
    }
    m_reporterWake.notify_all();
    if (reporter.joinable()) reporter.join();
}

void gst_media_engine::report_volumes() {
    std::unique_lock<std::mutex> wait(m_reporterLock);
    while (!m_reporterStop) {
        int interval;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            interval = m_volumeIntervalMs;
        }
        // True only when a stop was asked for; when the time runs out it is false and a round
        // follows.
        if (m_reporterWake.wait_for(
                wait, interval > 0 ? std::chrono::milliseconds(interval) : kQuietCheck,
                [this] { return m_reporterStop; }))
            break;
        // Released for the round, so that a stop or a new interval does not have to wait for the
        // handler.
        wait.unlock();
        const auto others = remote();
        // Done in each round, with volume reports on or off.
        if (others) others->pause_sound_when_quiet();
        auto speakers = others && interval > 0 ? others->volumes(kFreshVolume)
                                               : std::vector<media::speaker_volume>();
        // The loudest speaker comes first in the report.
        std::sort(speakers.begin(), speakers.end(),
                  [](const auto& a, const auto& b) { return a.volume > b.volume; });
        unsigned total = 0;
        for (const auto& speaker : speakers) total += speaker.volume;
        // The sum is capped: volumes of 120, 100 and 60 add up to 280 and are reported as 255.
        // With no fresh speaker there is no report.
        if (!speakers.empty())
            if (auto* events = handler())
                events->onAudioVolumeIndication(speakers, static_cast<int>(std::min(total, 255u)));
        wait.lock();
    }
}

}  // namespace velorin::conference::gst
