#include "conference/gst/gst_media_engine.h"

#include "conference/gst/gst_media_parameters.h"
#include "conference/gst/gst_runtime.h"
#include "conference/gst/gst_video_devices.h"
#include "conference/gst/relay_address.h"
#include "conference/gst/relay_link.h"
#include "conference/gst/remote_media.h"
#include "conference/gst/rtp_packet.h"
#include "conference/media/external_video_renderer.h"
#include "conference/media/media_event_handler.h"

#include <gst/gst.h>
#include <nlohmann/json.hpp>

#include <QDebug>

#include <algorithm>

namespace velorin::conference::gst {

namespace {

using json = nlohmann::json;

// The engine's error for a call it cannot serve now (no relay known, already in a channel).
constexpr int kRefused = -5;
constexpr int kNotReady = -7;
// The handler's error code for a channel key the relay refused.
constexpr int kInvalidChannelKey = 110;
constexpr int kMediaFailure = 1;
// Profiles from this one on are for the screen: larger pictures at fewer frames.
constexpr int kScreenProfileFrom = 50;
constexpr int kCameraWidth = 320, kCameraHeight = 240;
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kCameraFramesPerSecond = 15;
constexpr int kScreenFramesPerSecond = 5;
// Audio measured longer ago than this counts as silence.
constexpr std::chrono::milliseconds kFreshVolume{400};

unsigned uid_of(const json& notice) {
    const auto found = notice.find("uid");
    return found != notice.end() && found->is_number_unsigned() ? found->get<unsigned>() : 0;
}

}  // namespace

gst_media_engine::gst_media_engine(std::shared_ptr<relay_address> relay,
                                   std::optional<uint32_t> testColour)
    : m_relay(std::move(relay)), m_testColour(testColour) {}

gst_media_engine::~gst_media_engine() {
    leaveChannel();
    std::lock_guard<std::mutex> hold(m_captureLock);
    m_capture.reset();
}

int gst_media_engine::initialize(const media::engine_context& context) {
    registerEventHandler(context.handler);
    return ensure_gstreamer() ? 0 : kNotReady;
}

void gst_media_engine::registerEventHandler(media::media_event_handler* handler) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_handler = handler;
}

media::media_event_handler* gst_media_engine::handler() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_handler;
}

std::shared_ptr<media::media_parameters> gst_media_engine::queryParameters() {
    return std::make_shared<gst_media_parameters>(weak_from_this());
}

std::shared_ptr<media::video_device_manager> gst_media_engine::queryDeviceManager() {
    return std::make_shared<gst_video_devices>(weak_from_this());
}

bool gst_media_engine::registerVideoRenderFactory(media::external_video_render_factory* factory) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_factory = factory;
    m_renderers.clear();
    return true;
}

std::string gst_media_engine::getVersion(int* build) {
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    if (build) *build = static_cast<int>(micro);
    return "gstreamer " + std::to_string(major) + "." + std::to_string(minor);
}

int gst_media_engine::joinChannel(const std::string& key, const std::string& channel, const char*,
                                  unsigned uid) {
    std::string host;
    int port = 0;
    if (!m_relay->get(host, port)) {
        qWarning() << "media: no relay known, sign in first";
        return kNotReady;
    }
    auto link = std::make_shared<relay_link>(
        [this](const uint8_t* data, size_t size) { received(data, size); });
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_link) return kRefused;
        m_channel = channel;
        m_uid = uid;
    }
    if (!link->open(host, port)) return kNotReady;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_link = link;
    }
    renew_capture(uid);
    link->send(json{{"join", {{"channel", channel}, {"uid", uid}, {"key", key}}}}.dump());
    {
        std::lock_guard<std::mutex> hold(m_captureLock);
        if (!m_capture->start_audio()) report_errors(kMediaFailure, "no microphone");
    }
    int interval;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        interval = m_volumeIntervalMs;
    }
    set_volume_interval(interval);
    return 0;
}

int gst_media_engine::leaveChannel() {
    std::shared_ptr<relay_link> link;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        link.swap(m_link);
    }
    if (!link) return 0;
    link->send(json{{"leave", true}}.dump());
    // Joins the link's thread: no packet or notice arrives afterwards.
    link.reset();
    stop_reporter();
    {
        std::lock_guard<std::mutex> hold(m_captureLock);
        if (m_capture) m_capture->stop_audio();
    }
    std::map<unsigned, std::unique_ptr<remote_media>> remotes;
    {
        std::lock_guard<std::mutex> hold(m_remoteLock);
        remotes.swap(m_remotes);
        m_announced.clear();
    }
    // Their streaming threads end here, outside every lock they might reach.
    remotes.clear();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto view = m_views.begin(); view != m_views.end();)
            view = view->first == 0 ? std::next(view) : m_views.erase(view);
        for (auto renderer = m_renderers.begin(); renderer != m_renderers.end();)
            renderer = renderer->first == 0 ? std::next(renderer) : m_renderers.erase(renderer);
    }
    if (auto* events = handler()) events->onLeaveChannel();
    return 0;
}

int gst_media_engine::setupLocalVideo(const media::video_canvas& canvas) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (canvas.view)
        m_views[0] = *canvas.view;
    else
        m_views.erase(0);
    m_renderers.erase(0);
    return 0;
}

int gst_media_engine::setupRemoteVideo(const media::video_canvas& canvas) {
    if (canvas.uid == 0) return kRefused;
    std::lock_guard<std::mutex> hold(m_lock);
    if (canvas.view)
        m_views[canvas.uid] = *canvas.view;
    else
        m_views.erase(canvas.uid);
    m_renderers.erase(canvas.uid);
    return 0;
}

int gst_media_engine::setVideoProfile(int profile, bool swapWidthAndHeight) {
    std::lock_guard<std::mutex> hold(m_lock);
    const bool screen = profile >= kScreenProfileFrom;
    m_profileWidth = screen ? kScreenWidth : kCameraWidth;
    m_profileHeight = screen ? kScreenHeight : kCameraHeight;
    if (swapWidthAndHeight) std::swap(m_profileWidth, m_profileHeight);
    return 0;
}

int gst_media_engine::startPreview() {
    video_capture capture;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        capture.device_id = m_cameraId;
        capture.width = m_profileWidth;
        capture.height = m_profileHeight;
    }
    capture.frames_per_second = kCameraFramesPerSecond;
    return start_video(capture);
}

int gst_media_engine::stopPreview() {
    return stop_video();
}

int gst_media_engine::startScreenCapture(long windowHandle, int frequency, const void*, int) {
    video_capture capture;
    capture.screen = true;
    capture.window = static_cast<unsigned long>(windowHandle);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        capture.width = m_profileWidth;
        capture.height = m_profileHeight;
    }
    capture.frames_per_second = frequency > 0 ? frequency : kScreenFramesPerSecond;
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
        m_video = capture;
    }
    renew_capture(uid);
    std::lock_guard<std::mutex> hold(m_captureLock);
    return m_capture->start_video(capture) ? 0 : kMediaFailure;
}

int gst_media_engine::stop_video() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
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
    if (m_capture && m_capture->ssrc() == uid) return;
    std::optional<video_capture> video;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        video = m_video;
    }
    const bool audio = m_capture && m_capture->audio_running();
    // The old capture's streaming threads end before the new one starts.
    m_capture.reset();
    m_capture = std::make_unique<local_capture>(
        uid, m_testColour, [this](const uint8_t* data, size_t size) { send_media(data, size); },
        [this](const media::video_frame& frame) { deliver(0, frame); },
        [this](int code, const std::string& message) { report_errors(code, message); });
    if (audio) m_capture->start_audio();
    if (video) m_capture->start_video(*video);
}

void gst_media_engine::mute_local_audio(bool muted) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The switch comes under two keys at once: the others hear of it once.
        if (m_audioMuted == muted) return;
        m_audioMuted = muted;
    }
    send_control(json{{"muteAudio", muted}}.dump());
}

void gst_media_engine::mute_local_video(bool muted) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_videoMuted == muted) return;
        m_videoMuted = muted;
    }
    // The relay tells the others the video went on again with its next packet.
    if (muted) send_control(json{{"video", false}}.dump());
}

void gst_media_engine::set_camera(const std::string& deviceId) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cameraId = deviceId;
}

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
        const int kind = read_rtp_header(data, size).payload_type;
        const bool muted = (m_audioMuted && kind == kAudioPayloadType) ||
                           (m_videoMuted && kind == kVideoPayloadType);
        if (!muted) link = m_link;
    }
    if (link) link->send(data, size);
}

void gst_media_engine::received(const uint8_t* data, size_t size) {
    const rtp_header header = read_rtp_header(data, size);
    if (!header.valid) return on_notice(std::string(reinterpret_cast<const char*>(data), size));
    std::lock_guard<std::mutex> hold(m_remoteLock);
    // Only participants the relay announced are heard.
    if (!m_announced.count(header.ssrc)) return;
    auto& remote = m_remotes[header.ssrc];
    if (!remote) {
        const unsigned uid = header.ssrc;
        remote = std::make_unique<remote_media>(
            [this, uid](const media::video_frame& frame) { deliver(uid, frame); },
            [this](int code, const std::string& message) { report_errors(code, message); });
    }
    remote->push(data, size, header.payload_type);
}

void gst_media_engine::on_notice(const std::string& text) {
    const json notice = json::parse(text, nullptr, false);
    if (!notice.is_object() || !notice.contains("notice") || !notice["notice"].is_string()) {
        qWarning() << "media relay: malformed message dropped";
        return;
    }
    const std::string kind = notice["notice"];
    const unsigned uid = uid_of(notice);
    auto* events = handler();
    if (kind == "accepted") {
        std::string channel;
        uint32_t self;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            channel = m_channel;
            self = m_uid;
        }
        if (events) events->onJoinChannelSuccess(channel, self, 0);
    } else if (kind == "refused") {
        if (events) events->onError(kInvalidChannelKey, "channel key refused");
    } else if (uid == 0) {
        qWarning() << "media relay: notice without participant dropped";
    } else if (kind == "joined") {
        {
            std::lock_guard<std::mutex> hold(m_remoteLock);
            m_announced.insert(uid);
        }
        if (events) events->onUserJoined(uid, 0);
    } else if (kind == "offline") {
        std::unique_ptr<remote_media> gone;
        {
            std::lock_guard<std::mutex> hold(m_remoteLock);
            if (!m_announced.erase(uid)) return;
            const auto found = m_remotes.find(uid);
            if (found != m_remotes.end()) {
                gone = std::move(found->second);
                m_remotes.erase(found);
            }
        }
        gone.reset();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_renderers.erase(uid);
        }
        if (events) events->onUserOffline(uid, 0);
    } else if (kind == "video" && notice.value("on", json()).is_boolean()) {
        if (events) events->onUserEnableVideo(uid, notice["on"].get<bool>());
    } else if (kind == "muteAudio" && notice.value("muted", json()).is_boolean()) {
        if (events) events->onUserMuteAudio(uid, notice["muted"].get<bool>());
    }
}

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
        context.view = &view;
        renderer = factory->createRenderer(context);
        if (!renderer) return;
        renderer->initialize();
        std::lock_guard<std::mutex> hold(m_lock);
        m_renderers[uid] = renderer;
    }
    renderer->deliverFrame(frame, 0, false);
}

void gst_media_engine::report_errors(int code, const std::string& message) {
    // Pipelines report their own codes; the engine's reports name only what the user is told of.
    const int reported = code == media::kVideoDecodeFailure ? code : kMediaFailure;
    if (auto* events = handler()) events->onError(reported, message.c_str());
}

void gst_media_engine::set_volume_interval(int milliseconds) {
    // The link is looked at under the reporter's lock: a leave clears the link before it stops
    // the reporter there, so no reporter starts, nor clears the stop of the one being joined,
    // once the leave has taken its turn.
    std::lock_guard<std::mutex> reporting(m_reporterLock);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_volumeIntervalMs = milliseconds;
        if (!m_link || milliseconds <= 0) return;
    }
    if (m_reporter.joinable()) return;
    m_reporterStop = false;
    m_reporter = std::thread([this] { report_volumes(); });
}

void gst_media_engine::stop_reporter() {
    std::thread reporter;
    {
        std::lock_guard<std::mutex> hold(m_reporterLock);
        m_reporterStop = true;
        reporter.swap(m_reporter);
    }
    m_reporterWake.notify_all();
    if (reporter.joinable()) reporter.join();
}

std::vector<media::speaker_volume> gst_media_engine::volumes() {
    std::vector<media::speaker_volume> speakers;
    std::lock_guard<std::mutex> hold(m_remoteLock);
    for (const auto& [uid, remote] : m_remotes)
        speakers.push_back({uid, static_cast<unsigned>(remote->volume(kFreshVolume))});
    return speakers;
}

void gst_media_engine::report_volumes() {
    std::unique_lock<std::mutex> wait(m_reporterLock);
    while (!m_reporterStop) {
        int interval;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            interval = m_volumeIntervalMs;
        }
        if (m_reporterWake.wait_for(wait, std::chrono::milliseconds(std::max(interval, 1)),
                                    [this] { return m_reporterStop; }))
            break;
        wait.unlock();
        auto speakers = volumes();
        std::sort(speakers.begin(), speakers.end(),
                  [](const auto& a, const auto& b) { return a.volume > b.volume; });
        unsigned total = 0;
        for (const auto& speaker : speakers) total += speaker.volume;
        if (!speakers.empty())
            if (auto* events = handler())
                events->onAudioVolumeIndication(speakers, static_cast<int>(std::min(total, 255u)));
        wait.lock();
    }
}

}  // namespace velorin::conference::gst
