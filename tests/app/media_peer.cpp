/*
 * Drives one conference client from a test: a signalling client and a media engine share a relay
 * address, and both report back to the same peer object. Logging in yields the uid with which the
 * engine then joins the channel. Callbacks become short text events that a test can look up or
 * wait for, while delivered frames are reduced to mean colour, size, count and arrival times for
 * each view. That recorded state is guarded by m_lock, because callbacks may arrive while a test
 * thread reads it.
 */
#include "app/media_peer.h"

#include "conference/gst/gst_media_engine.h"
#include "conference/gst/relay_address.h"
#include "conference/gst/ws_signalling_client.h"
#include "conference/media/media_parameters.h"

#include <algorithm>
#include <chrono>

namespace VLTest {

namespace {

using namespace velorin::conference;

// Forwards frames to the peer under a fixed view name. It holds the peer by reference, so the peer
// must outlive every renderer it hands out, but it keeps its own copy of the name.
class recording_renderer : public media::external_video_renderer {
public:
    recording_renderer(media_peer& peer, std::string view)
        : m_peer(peer), m_view(std::move(view)) {}
    void release() override {}
    int initialize() override { return 0; }
    int deliverFrame(const media::video_frame& frame, int, bool) override {
        m_peer.pictured(m_view, frame);
        return 0;
    }

private:
    media_peer& m_peer;
    const std::string m_view;
};

int clamp_channel(double value) {
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
}

}  // namespace

// Averages each plane and converts the three means once, which gives the same colour as averaging
// converted pixels except where single pixels would have been clamped. The weights are those of
// limited-range BT.601: means of 16, 128, 128 give black, and 235, 128, 128 give 254 in each
// channel.
mean_colour mean_colour_of(const media::video_frame& frame) {
    double sums[3] = {0, 0, 0};
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes are halved in both directions, rounding up so an odd edge is still
        // counted: a width of 5 has 3 chroma columns.
        const int width = plane ? (frame.width + 1) / 2 : frame.width;
        const int height = plane ? (frame.height + 1) / 2 : frame.height;
        // Rows are stepped by stride rather than width, so padding at the end of a row stays out
        // of the mean.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                sums[plane] += frame.planes[plane][row * frame.strides[plane] + column];
        // The floor of 1 avoids dividing by zero on an empty frame. All means are then 0, which
        // converts to (0, 135, 0) and not to black.
        sums[plane] /= std::max(1, width * height);
    }
    const double y = 1.164 * (sums[0] - 16), u = sums[1] - 128, v = sums[2] - 128;
    return {clamp_channel(y + 1.596 * v), clamp_channel(y - 0.392 * u - 0.813 * v),
            clamp_channel(y + 2.017 * u)};
}

// The engine is built from m_relay, so the class must declare m_relay before m_engine: members are
// initialised in declaration order, not in the order listed here.
media_peer::media_peer(int standInPort, uint32_t testColour, std::chrono::milliseconds linkTimeout)
    : m_relay(std::make_shared<gst::relay_address>()),
      m_engine(std::make_shared<gst::gst_media_engine>(m_relay,
                                                       gst::media_test_sources{testColour, true})) {
    const std::string url = "ws://127.0.0.1:" + std::to_string(standInPort) + "/signalling";
    // The lambda captures the url by value because the client may call it after this constructor
    // has returned.
    m_signalling = std::make_shared<gst::ws_signalling_client>(
        [url] {
            return gst::signalling_server{url, "127.0.0.1"};
        },
        m_relay, linkTimeout);
    m_signalling->callbackSet(this);
    m_engine->initialize({this, std::string(32, 'a')});
    m_engine->registerVideoRenderFactory(this);
}

// Leaves first, while both clients still exist, then drops them in the body, where m_lock and the
// recorded state are still alive for any callback made during teardown.
media_peer::~media_peer() {
    leave();
    m_engine.reset();
    m_signalling.reset();
}

bool media_peer::join(const std::string& account, const std::string& channel,
                      const std::string& key) {
    m_signalling->login(std::string(32, 'a'), account, "token-" + account, 0, nullptr);
    // onLoginSuccess stores the uid before it adds this event, so uid() below is valid once the
    // wait succeeds.
    if (!wait_event("login")) return false;
    m_signalling->channelJoin(channel);
    if (const auto parameters = m_engine->queryParameters())
        parameters->setObject("che.audio.volume_indication", R"({"interval":200,"smooth":3})");
    const uint32_t self = uid();
    // An empty key is replaced by one built from channel and uid: channel "room" with uid 7 gives
    // "key-room-7".
    m_engine->joinChannel(key.empty() ? "key-" + channel + "-" + std::to_string(self) : key,
                          channel, nullptr, self);
    std::unique_lock<std::mutex> hold(m_lock);
    // Accepted, or refused with the engine's error.
    m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return !m_joinAnswer.empty(); });
    return m_joinAnswer == "accepted";
}

uint32_t media_peer::uid() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_uid;
}

int media_peer::start_camera() {
    // Local pictures are recorded under the text of m_localView, which is where shown_of looks for
    // uid 0.
    m_engine->setupLocalVideo({&m_localView, 1, 0});
    m_engine->setVideoProfile(40, false);
    return m_engine->startPreview();
}

int media_peer::start_screen(unsigned long window) {
    m_engine->setupLocalVideo({&m_localView, 1, 0});
    m_engine->setVideoProfile(50, false);
    return m_engine->startScreenCapture(static_cast<long>(window), 5, nullptr, 1024000);
}

// Sets both keys in one JSON object, for example
// {"rtc.audio.mute_me":true,"che.audio.mute_me":true}.
void media_peer::mute(bool muted) {
    const std::string value = muted ? "true" : "false";
    m_engine->queryParameters()->setParameters(R"({"rtc.audio.mute_me":)" + value +
                                               R"(,"che.audio.mute_me":)" + value + "}");
}

int media_peer::leave() {
    const int result = m_engine ? m_engine->leaveChannel() : 0;
    if (m_signalling) m_signalling->logout();
    return result;
}

// Uid 0 means the local view; other uids are found through the view made in onUserEnableVideo. The
// result is empty for an unknown uid and also for a known view with no picture yet. It is a copy,
// so callers can use it without the lock.
std::optional<media_peer::shown> media_peer::shown_of(uint32_t uid) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto view = m_views.find(uid);
    if (uid && view == m_views.end()) return std::nullopt;
    const auto found = m_shown.find(uid ? *view->second : m_localView);
    if (found == m_shown.end()) return std::nullopt;
    return found->second;
}

std::optional<mean_colour> media_peer::colour_of(uint32_t uid) const {
    const auto found = shown_of(uid);
    return found ? std::optional<mean_colour>(found->colour) : std::nullopt;
}

int media_peer::pictures_of(uint32_t uid) const {
    const auto found = shown_of(uid);
    return found ? found->pictures : 0;
}

std::pair<int, int> media_peer::size_of(uint32_t uid) const {
    const auto found = shown_of(uid);
    return found ? std::make_pair(found->width, found->height) : std::make_pair(0, 0);
}

std::vector<std::chrono::steady_clock::time_point> media_peer::picture_times(uint32_t uid) const {
    const auto found = shown_of(uid);
    return found ? found->times : std::vector<std::chrono::steady_clock::time_point>();
}

int media_peer::total_volume() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_totalVolume;
}

std::vector<std::string> media_peer::events() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
}

bool media_peer::has_event(const std::string& event) const {
    const auto all = events();
    return std::find(all.begin(), all.end(), event) != all.end();
}

// Searches the whole history, so an event that came before the call succeeds at once, and a repeat
// of an earlier event cannot be waited for separately.
bool media_peer::wait_event(const std::string& event, int timeoutMs) const {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    });
}

// Takes m_lock itself, so callers must have released it; the mutex is not recursive. Notifying
// after the unlock lets a woken waiter take the lock straight away.
void media_peer::add_event(std::string event) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(std::move(event));
    }
    m_changed.notify_all();
}

void media_peer::onJoinChannelSuccess(const std::string&, unsigned, int) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Set before add_event, whose notification wakes the wait in join.
        m_joinAnswer = "accepted";
    }
    add_event("accepted");
}

void media_peer::onError(int code, const char*) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only the first answer counts here, so an error after a successful join is logged as an
        // event but does not undo "accepted".
        if (m_joinAnswer.empty()) m_joinAnswer = "error";
    }
    add_event("error " + std::to_string(code));
}

void media_peer::onLeaveChannel() {
    add_event("left");
}

void media_peer::onUserJoined(unsigned uid, int) {
    add_event("joined " + std::to_string(uid));
}

void media_peer::onUserOffline(unsigned uid, int) {
    add_event("offline " + std::to_string(uid));
}

void media_peer::onLocalAudioStateChanged(int state, int) {
    add_event("microphone " + std::to_string(state));
}

void media_peer::onUserMuteAudio(unsigned uid, bool muted) {
    add_event("mic " + std::to_string(uid) + (muted ? " off" : " on"));
}

void media_peer::onUserEnableVideo(unsigned uid, bool enabled) {
    const std::string* view;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto& text = m_views[uid];
        // The text is allocated separately and kept for later calls, so the pointer given to the
        // engine stays valid as m_views grows.
        if (!text) text = std::make_unique<std::string>("peer-" + std::to_string(uid));
        view = text.get();
    }
    // As the controller does: a canvas for the sender, which the engine then renders into.
    m_engine->setupRemoteVideo({view, 1, uid});
    add_event("video " + std::to_string(uid) + (enabled ? " on" : " off"));
}

void media_peer::onAudioVolumeIndication(const std::vector<media::speaker_volume>&,
                                         int totalVolume) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Keeps just the latest value and adds no event, so tests have to poll total_volume.
    m_totalVolume = totalVolume;
}

void media_peer::onLoginSuccess(uint32_t uid, int) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_uid = uid;
    }
    add_event("login");
}

void media_peer::onLoginFailed(int code) {
    add_event("login failed " + std::to_string(code));
}

void media_peer::onChannelUserJoined(const std::string& account, uint32_t uid) {
    add_event("member " + account + " " + std::to_string(uid));
}

void media_peer::onChannelUserLeaved(const std::string& account, uint32_t uid) {
    add_event("member left " + account + " " + std::to_string(uid));
}

// Uses the same wording as onChannelUserJoined, such as "member alice 7", so a test need not know
// whether a member was there before it or came later.
void media_peer::onChannelUserList(const std::vector<std::pair<std::string, uint32_t>>& members) {
    for (const auto& [account, uid] : members)
        add_event("member " + account + " " + std::to_string(uid));
}

std::shared_ptr<media::external_video_renderer> media_peer::createRenderer(
    const media::render_context& context) {
    return std::make_shared<recording_renderer>(*this, context.view ? *context.view : "");
}

// The pixel loop runs before the lock is taken, so readers are not held up by it. Nothing is
// notified, so tests poll for pictures instead of using wait_event.
void media_peer::pictured(const std::string& view, const media::video_frame& frame) {
    const mean_colour colour = mean_colour_of(frame);
    std::lock_guard<std::mutex> hold(m_lock);
    shown& canvas = m_shown[view];
    canvas.colour = colour;
    canvas.width = frame.width;
    canvas.height = frame.height;
    ++canvas.pictures;
    canvas.times.push_back(std::chrono::steady_clock::now());
}

}  // namespace VLTest
