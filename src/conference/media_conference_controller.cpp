/*
 * Takes one user through joining and leaving a conference and turns the engine's and the
 * signalling's reports into events and notices. A join runs as a chain of callbacks: token,
 * signalling login, channel key, engine join. m_joinState says which step is awaited, and steps
 * check it again under m_joinLock, so a leave, which sets it to 0, stops the chain.
 * m_signallingLock orders logins and joins against leaves and is taken before m_joinLock, never
 * after it. Reports about uids wait in m_unnamed until the signalling names the account.
 */
#include "conference/media_conference_controller.h"

#include "conference/conference_notices.h"
#include "conference/media/media_engine.h"
#include "conference/media/media_parameters.h"
#include "conference/media/media_stack.h"
#include "conference/media/video_device_manager.h"
#include "conference/video_renderer.h"
#include "core/hub/data_hub.h"
#include "core/log/log_service.h"
#include "core/log/logger.h"
#include "core/log/secret_mask.h"
#include "io/velorin_service.h"
#include "mission/http_request_mission.h"
#include "mission/mission_pool.h"

#include <QDebug>

#include <algorithm>
#include <regex>

namespace velorin::conference {

namespace {

using velorin::mission::base_mission;
using velorin::mission::http_request_mission;
using velorin::mission::mission_status;

// on_channel_key acts on these two outcomes and on_token on success alone; a callback with another
// status is ignored.
constexpr mission_status kMissionSucceeded = 3;
constexpr mission_status kMissionFailed = 5;

// The media type of a notice about every medium of the conference.
constexpr int kAllMedia = 0;

// The steps of a join in order; 0 means that none is under way. The numbers must keep rising,
// because join_channel, onLogout and retry_later test for "past the token" with a comparison
// against kStateLoginSent.
constexpr int kStateWaitingToken = 1;
constexpr int kStateLoginSent = 2;
constexpr int kStateKeyAsked = 3;
constexpr int kStateJoinSent = 4;
constexpr int kStateInChannel = 5;

// The engine's live-broadcast profile and broadcaster role: every participant sends.
constexpr int kLiveBroadcasting = 1;
constexpr int kBroadcaster = 1;
constexpr int kCameraProfile = 40;
constexpr int kScreenProfile = 50;
constexpr int kCaptureFrequency = 5;
constexpr int kCaptureBitrate = 1024000;

constexpr const char* kEngineSetup =
    R"({"rtc.dual_stream_mode":false,"che.video.enableLowBitRateStream":0})";
constexpr const char* kRemoteStreamType = "rtc.video.set_remote_default_video_stream_type";
constexpr const char* kVolumeIndication = R"({"interval":200,"smooth":3})";
constexpr const char* kFrameRate =
    R"({"rtc.video.prefer_frame_rate":false,"che.video.prefer_frame_rate":false})";
constexpr const char* kMuteMe = R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})";
constexpr const char* kUnmuteMe = R"({"rtc.audio.mute_me":false,"che.audio.mute_me":false})";
constexpr const char* kCaptureOn =
    R"({"rtc.video.capture":true,"che.video.local.capture":true,"che.video.local.render":true,)"
    R"("che.video.local.send":true})";
constexpr const char* kCaptureOff =
    R"({"rtc.video.capture":false,"che.video.local.capture":false,)"
    R"("che.video.local.render":false,"che.video.local.send":false})";

// The whole text must match: 32 digits, with the letters in lower case.
bool valid_app_id(const std::string& id) {
    static const std::regex kForm("[0-9a-f]{32}");
    return std::regex_match(id, kForm);
}

std::string masked(const std::string& secret) {
    return VLCore::Log::maskSecret(secret);
}

}  // namespace

media_conference_controller::media_conference_controller(std::shared_ptr<media::media_stack> stack,
                                                         std::string appId)
    : m_stack(std::move(stack)), m_appId(std::move(appId)) {
    // A logger is set from the start, as the methods log without a null check; make_engine may
    // replace it with the named one.
    m_logger = std::make_shared<VLCore::Log::Logger>();
    m_logger->configureDefault();
}

// The leave comes first, while the signalling client and the engine still exist to be told of it.
// Both were given a plain pointer to this object.
media_conference_controller::~media_conference_controller() {
    leave_channel();
    m_signalling.reset();
    m_engine.reset();
}

bool media_conference_controller::init() {
    const bool made = make_engine();
    emit conference_notices::instance()->engine_initialized(made ? 1 : 0);
    return made;
}

// Needs a valid application id before it asks the stack for anything. The engine is initialized
// before the signalling client is made, and both get this object as their event handler.
// Parameters are optional: without that interface the engine keeps its own settings.
bool media_conference_controller::make_engine() {
    if (const auto logs = VLIO::VelorinService::instance().getLogService())
        if (auto named = logs->getLogger("agora")) m_logger = std::move(named);
    m_logger->info("prepare to create media engine");
    if (!valid_app_id(m_appId)) {
        m_logger->error("no valid media application id in velorin.json");
        return false;
    }
    auto engine = m_stack->createEngine();
    if (!engine) {
        m_logger->error("can't create media engine");
        return false;
    }
    engine->initialize({this, m_appId});
    m_engine = engine;
    m_signalling = m_stack->createSignalling(m_appId);
    if (!m_signalling) return false;
    m_signalling->callbackSet(this);
    m_engine->registerEventHandler(this);
    m_engine->registerVideoRenderFactory(this);
    int build = 0;
    const std::string version = m_engine->getVersion(&build);
    m_logger->info("media sdk version:%s build:%d", version.c_str(), build);
    if (const auto parameters = m_engine->queryParameters()) {
        parameters->setParameters(kEngineSetup);
        parameters->setInt(kRemoteStreamType, 0);
    }
    return true;
}

// Returns 0 once the join is under way, not once it is complete, and 3 when no engine can be made.
// A join to another channel, or one still waiting for its token, is left first and started afresh.
int media_conference_controller::join_channel(std::string channel) {
    auto& service = VLIO::VelorinService::instance();
    bool elsewhere;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        // Past the token the join goes on by itself, retrying what fails; waiting for a token,
        // a new join asks for it again.
        if (m_joinState >= kStateLoginSent && m_channel == channel) {
            m_logger->info("already in channel %s", channel.c_str());
            return 0;
        }
        elsewhere = m_joinState != 0;
    }
    // Called without m_joinLock, which leave_channel takes itself; the mutex is not recursive.
    if (elsewhere) leave_channel();
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        m_channel = std::move(channel);
        // The session is read again at each join, so has_token can tell a token of an earlier
        // session from a current one.
        m_localAccount = service.getSessionId().str();
    }
    if (!m_engine && !init()) return 3;
    bool needToken;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        // A token fetched earlier in the same session is used again, and the join goes straight to
        // the login.
        needToken = !has_token();
        m_joinState = needToken ? kStateWaitingToken : kStateLoginSent;
    }
    if (needToken)
        request_token();
    else
        login_signalling();
    return 0;
}

// Posts a request to the business server and passes each status its callback receives to done.
// Without a data hub nothing is posted and done is never called. The callback holds the controller
// weakly, so a late reply neither keeps it alive nor reaches a destroyed one; this needs the
// controller to be owned by a shared_ptr. The entry from m_replies lives in the callback and is
// what wait_for_replies waits for.
void media_conference_controller::post_request(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& query,
    completion done) {
    auto& service = VLIO::VelorinService::instance();
    const auto hub = service.getDataHub();
    if (!hub) return;
    const VLIO::ServerInfo& biz = service.getBizServer();
    auto request = std::make_shared<http_request_mission>();
    request->request().set_url({biz.scheme, biz.host, biz.port, path});
    // Both replies carry a secret.
    request->request().set_secret_reply(true);
    // Values are percent-encoded: a channel name may hold any text.
    for (const auto& [key, value] : query) request->request().add_query_param(key, value);
    std::weak_ptr<media_conference_controller> self = weak_from_this();
    request->set_status_callback([self, done, pending = m_replies.add()](
                                     VLCore::Guid&, mission_status status, base_mission* mission) {
        if (const auto alive = self.lock()) done(alive.get(), status, mission);
    });
    hub->getMissionPool()->post(request);
}

// The account travels with the request, because m_localAccount may belong to a new session by the
// time the reply comes.
void media_conference_controller::request_token() {
    const std::string account = get_local_account();
    post_request("/MeetingServer/user/getAgoraToken", {{"sessionId", account}},
                 [account](media_conference_controller* self, mission_status status,
                           base_mission* done) { self->on_token(account, status, done); });
}

// The caller holds m_joinLock. A token counts only for the session it was asked for.
bool media_conference_controller::has_token() const {
    return !m_token.empty() && m_tokenAccount == m_localAccount;
}

void media_conference_controller::on_token(const std::string& account, mission_status status,
                                           base_mission* done) {
    if (status != kMissionSucceeded) return;
    const auto* request = dynamic_cast<http_request_mission*>(done);
    if (!request) return;
    const auto& reply = request->reply();
    // A refusal carries no token: the join waits, and the next one asks again.
    if (!reply.state || reply.message.empty()) {
        m_logger->warning("no signalling token given");
        return;
    }
    // The decision is made under m_joinLock and the login follows after its release:
    // login_signalling takes m_signallingLock and then m_joinLock, so calling it with m_joinLock
    // held would deadlock.
    bool login = false;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        m_token = reply.message;
        m_tokenAccount = account;
        // A token for a session left since is kept but starts nothing: the join of the new
        // session asked for its own.
        if (m_joinState == kStateWaitingToken && has_token()) {
            m_joinState = kStateLoginSent;
            login = true;
        }
    }
    m_logger->info("token:%s", masked(reply.message).c_str());
    if (login) login_signalling();
}

// m_signallingLock is held through the login so that leave_channel cannot slip in between the
// state check and the call. Account and token are copied so that m_joinLock is free by then, and a
// callback made during the login can take it.
void media_conference_controller::login_signalling() {
    if (!m_signalling) return;
    std::lock_guard<std::mutex> ordered(m_signallingLock);
    std::string account, token;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        // A leave between the token and this call ends the join.
        if (m_joinState != kStateLoginSent) return;
        account = m_localAccount;
        token = m_token;
    }
    // No uid is known yet, so 0 goes out; onLoginSuccess brings the one the service gave.
    m_signalling->login(m_appId, account, token, 0, nullptr);
}

void media_conference_controller::onLoginSuccess(uint32_t uid, int) {
    m_logger->info("login signal server success\n");
    // Held across the join so that a leave comes wholly before or after it.
    std::lock_guard<std::mutex> ordered(m_signallingLock);
    std::string channel;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        m_uid = uid;
        // The uid is kept in any case, but only an awaited login moves the join on. A success that
        // arrives after a leave, or a second one, starts nothing.
        if (m_joinState != kStateLoginSent) return;
        // Set before the key is asked for, since join_rtc_channel accepts the reply only in this
        // state.
        m_joinState = kStateKeyAsked;
        channel = m_channel;
    }
    m_signalling->channelJoin(channel);
    request_channel_key();
}

// Copies what the request needs under the lock and posts without it. A uid above 2147483647 turns
// negative on the way out: 3000000000 is sent as -1294967296.
void media_conference_controller::request_channel_key() {
    std::string channel, account;
    uint32_t uid;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        channel = m_channel;
        account = m_localAccount;
        uid = m_uid;
    }
    // The uid goes out signed, as the meeting server reads it.
    post_request("/MeetingServer/user/createChannelKey",
                 {{"channelName", channel},
                  {"uid", std::to_string(static_cast<int32_t>(uid))},
                  {"sessionId", account}},
                 &media_conference_controller::on_channel_key);
}

// A failed request and a reply that refuses the key both lead to a later retry, but only while the
// key is still awaited; after a leave or a lost link the answer no longer matters. A good key is
// stored for join_rtc_channel, which checks the state once more.
void media_conference_controller::on_channel_key(mission_status status, base_mission* done) {
    if (status != kMissionSucceeded && status != kMissionFailed) return;
    const auto* request = dynamic_cast<http_request_mission*>(done);
    if (!request) return;
    if (status == kMissionFailed || !request->reply().state) {
        if (status == kMissionSucceeded) m_logger->error("can't get channel key");
        if (join_state() == kStateKeyAsked) retry_later();
        return;
    }
    const auto& reply = request->reply();
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        m_channelKey = reply.message;
    }
    m_logger->info("channel key:%s", masked(reply.message).c_str());
    join_rtc_channel();
}

void media_conference_controller::join_rtc_channel() {
    // A leave after the key came must not be followed by the engine's join.
    std::lock_guard<std::mutex> ordered(m_signallingLock);
    std::string key, channel;
    uint32_t uid;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        // Moving on from kStateKeyAsked also makes a second key reply harmless: it finds
        // kStateJoinSent and returns, so the engine is asked to join once per attempt.
        if (m_joinState != kStateKeyAsked) return;
        m_joinState = kStateJoinSent;
        key = m_channelKey;
        channel = m_channel;
        uid = m_uid;
    }
    // Parameters, video, profile and role are all set before joinChannel. The state stays at
    // kStateJoinSent until onJoinChannelSuccess reports the result.
    if (const auto parameters = m_engine->queryParameters()) {
        parameters->setObject("che.audio.volume_indication", kVolumeIndication);
        parameters->setInt(kRemoteStreamType, 0);
        parameters->setParameters(kFrameRate);
    }
    m_engine->enableVideo();
    // Every conference starts without local video; opening a source switches it on. A source
    // open already (the join resumes after a loss) stays on.
    if (get_video_source().type == live_source::kNone) enable_local_video(false);
    if (const auto parameters = m_engine->queryParameters())
        parameters->setBool("rtc.video.mute_peers", false);
    m_engine->setChannelProfile(kLiveBroadcasting);
    m_engine->setClientRole(kBroadcaster);
    m_engine->joinChannel(key, channel, nullptr, uid);
    m_logger->info("join channel channelid = [%s], uid = [%u]\n", channel.c_str(), uid);
}

// Can be called in any state, also before an engine exists, as the destructor may do. The state is
// cleared before the engine and the signalling are told, so replies still on their way find 0 and
// stop.
int media_conference_controller::leave_channel() {
    // Before the lock that a retry running now may be waiting for.
    m_retry.cancel();
    // Every capture stops with the leave: the next join starts without local video.
    close_video_source();
    std::lock_guard<std::mutex> ordered(m_signallingLock);
    std::string channel;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        // A token or key still on its way must not take the user back into the channel.
        m_joinState = 0;
        // The next join starts its retries from the shortest delay again.
        m_failures = 0;
        channel = m_channel;
    }
    {
        // Reports held for this channel's members mean nothing in the next one.
        std::lock_guard<std::mutex> hold(m_userLock);
        m_unnamed.clear();
    }
    m_boardVideos->clear();
    if (m_engine) m_engine->leaveChannel();
    if (m_signalling) {
        // The onLogout that this may bring finds state 0 and is not taken for a loss. m_joinLock
        // is free here, so such a report can read the state even if it comes during the call.
        m_signalling->channelLeave(channel);
        m_signalling->logout();
    }
    return 0;
}

// Returns 4 without an engine and otherwise 0, whatever the engine makes of the parameters.
int media_conference_controller::mute_local_audio() {
    if (!m_engine) return 4;
    if (const auto parameters = m_engine->queryParameters()) parameters->setParameters(kMuteMe);
    return 0;
}

int media_conference_controller::unmute_local_audio() {
    if (!m_engine) return 4;
    if (const auto parameters = m_engine->queryParameters()) parameters->setParameters(kUnmuteMe);
    return 0;
}

// The local user is identified by the account text here, not by the numeric m_uid.
std::string media_conference_controller::get_local_uid() {
    return get_local_account();
}

std::string media_conference_controller::get_local_account() {
    std::lock_guard<std::mutex> hold(m_joinLock);
    return m_localAccount;
}

// Only a snapshot: the state may change as soon as the lock is released. Code that acts on it,
// such as retry_later, checks again under the lock.
int media_conference_controller::join_state() const {
    std::lock_guard<std::mutex> hold(m_joinLock);
    return m_joinState;
}

void media_conference_controller::raise(int code, const std::string& user) {
    notify_event({code, user});
}

// The event is raised even if a leave came in between; only the step to kStateInChannel depends on
// the state.
void media_conference_controller::onJoinChannelSuccess(const std::string&, unsigned, int) {
    raise(conference_event::local_joined, get_local_account());
    std::lock_guard<std::mutex> hold(m_joinLock);
    // A leave meanwhile stays a leave.
    if (m_joinState != kStateJoinSent) return;
    m_joinState = kStateInChannel;
    // The attempt succeeded, so the next loss begins with the shortest delay.
    m_failures = 0;
}

// The engine joined again in place: after a loss, or after a new login.
void media_conference_controller::onRejoinChannelSuccess(const std::string& channel, unsigned uid,
                                                         int elapsed) {
    m_logger->info("rejoined channel %s", channel.c_str());
    // After a retry this takes the state from kStateJoinSent back to kStateInChannel. When the
    // engine recovered by itself the state is already there and only the event is raised.
    onJoinChannelSuccess(channel, uid, elapsed);
}

void media_conference_controller::onWarning(int code, const char* message) {
    if (message)
        m_logger->error("warn:%d msg:%s", code, message);
    else
        m_logger->error("warn:%d", code);
}

void media_conference_controller::onError(int code, const char* message) {
    // The message may be null and must not reach the %s then.
    if (message)
        m_logger->error("error:%d msg:%s", code, message);
    else
        m_logger->error("error:%d", code);
    // Only this code is passed on to the user; other errors end in the log.
    if (code == media::kVideoDecodeFailure)
        emit conference_notices::instance()->video_decode_failed();
}

void media_conference_controller::onLeaveChannel() {
    raise(conference_event::local_left, get_local_account());
    m_logger->info("onLeaveChannel");
}

// Reports the loss without touching the join state. New attempts are scheduled from onLogout,
// onLoginFailed and on_channel_key.
void media_conference_controller::onConnectionLost() {
    m_logger->warning("onConnectionLost");
    raise(conference_event::connection_lost, get_local_account());
    emit conference_notices::instance()->connection_lost();
}

void media_conference_controller::onConnectionInterrupted() {
    m_logger->warning("onConnectionInterrupted");
    emit conference_notices::instance()->connection_interrupted(kAllMedia,
                                                                "onConnectionInterrupted");
}

void media_conference_controller::onLoginFailed(int code) {
    m_logger->info("loginFailed %d", code);
    // A failure that arrives in another state, for example after a leave, does not start a retry.
    if (join_state() == kStateLoginSent) retry_later();
}

// Past the token the join needs the signalling link: a link that ends without a leave (the
// service went away, or stopped answering) is a loss, and the join starts again.
void media_conference_controller::onLogout(int code) {
    m_logger->info("logout %d", code);
    const int state = join_state();
    // After a leave, or while only a token is awaited, the end of the link is expected and nothing
    // is retried.
    if (state < kStateLoginSent) return;
    // Only a conference that was running is reported as lost; a link that ends in the middle of a
    // join is retried quietly.
    if (state == kStateInChannel) {
        m_logger->warning("onConnectionLost");
        raise(conference_event::connection_lost, get_local_account());
        // Interrupted, not lost for good: the conference tries again by itself.
        emit conference_notices::instance()->connection_interrupted(kAllMedia, "onConnectionLost");
    }
    retry_later();
}

// Schedules one more attempt and puts the join back to the login step, so a key reply from the
// broken attempt is dropped. The delay doubles with each failure in a row: kFirstRetryDelay after
// the first, eight times that after the fourth (m_failures = 3), and never more than
// kLongestRetryDelay.
void media_conference_controller::retry_later() {
    std::chrono::milliseconds delay = kFirstRetryDelay;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        if (m_joinState < kStateLoginSent) return;
        // Whatever was under way is over: only the retry goes on from here.
        m_joinState = kStateLoginSent;
        // Stopping at the longest delay keeps the doubling from overflowing after many failures.
        for (int i = 0; i < m_failures && delay < kLongestRetryDelay; ++i) delay *= 2;
        delay = std::min(delay, kLongestRetryDelay);
        ++m_failures;
    }
    m_logger->info("joining again in %d ms", static_cast<int>(delay.count()));
    // The waiting retry does not keep the controller alive.
    std::weak_ptr<media_conference_controller> self = weak_from_this();
    m_retry.schedule(delay, [self] {
        if (const auto alive = self.lock()) alive->retry();
    });
}

// Runs when the delay is over. The state is checked again because a leave may have come meanwhile.
// A token for the current session is used again; otherwise the state steps back to waiting,
// without which on_token would not log in.
void media_conference_controller::retry() {
    bool needToken;
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        if (m_joinState != kStateLoginSent) return;
        needToken = !has_token();
        if (needToken) m_joinState = kStateWaitingToken;
    }
    if (needToken)
        request_token();
    else
        login_signalling();
}

// Only logged: the join state stays as it is while the signalling client restores its own link.
void media_conference_controller::onReconnecting(uint32_t) {
    m_logger->warning("onReconnecting");
}

void media_conference_controller::onReconnected(int) {
    m_logger->warning("onReconnected");
}

// The signalling's channel reports are only logged. The join moves on with the key reply and the
// engine's own report.
void media_conference_controller::onChannelJoined(const std::string& channel) {
    m_logger->info("joinChannel success %s", channel.c_str());
}

void media_conference_controller::onChannelJoinFailed(const std::string& channel, int code) {
    m_logger->info("joinChannel failed %s error:%d", channel.c_str(), code);
}

void media_conference_controller::onChannelLeaved(const std::string& channel, int code) {
    m_logger->info("LeaveChannel %s %d", channel.c_str(), code);
}

// One renderer is kept per view text, so a canvas that starts showing video again gets the same
// one. The callback holds m_boardVideos itself rather than the controller, so it stays valid for
// as long as the renderer lives.
std::shared_ptr<media::external_video_renderer> media_conference_controller::createRenderer(
    const media::render_context& context) {
    if (!context.view) return nullptr;
    std::lock_guard<std::mutex> hold(m_renderLock);
    auto& renderer = m_renderers[*context.view];
    if (!renderer)
        renderer = std::make_shared<VideoRenderer>(
            get_renderer(), *context.view,
            [videos = m_boardVideos](const std::string& account, int width, int height) {
                videos->unplaced(account, width, height);
            });
    return renderer;
}

// A canvas carries only a pointer to its view text, so the text is kept in m_canvasViews, where it
// outlives the call. An account seen before gives the element already stored.
const std::string* media_conference_controller::canvas_view(const std::string& account) {
    std::lock_guard<std::mutex> hold(m_renderLock);
    return &*m_canvasViews.insert(account).first;
}

// Empty when the signalling has not named the uid, or has reported it gone.
std::string media_conference_controller::get_user_name(unsigned uid) {
    std::lock_guard<std::mutex> hold(m_userLock);
    const auto found = m_users.find(uid);
    return found == m_users.end() ? std::string() : found->second;
}

// Names a uid and then delivers what was held for it. Both steps share one lock with the lookup in
// with_account, so a report arriving at this moment is either held and taken here or finds the
// name. A uid that is already named keeps its account.
void media_conference_controller::add_user(unsigned uid, const std::string& account) {
    std::vector<held_reports::report> held;
    {
        std::lock_guard<std::mutex> hold(m_userLock);
        m_users.emplace(uid, account);
        held = m_unnamed.take(uid);
    }
    // Run after the lock is released, since the reports raise events and a listener may ask for a
    // user's name, which takes m_userLock.
    for (const auto& report : held) report(account);
}

// Runs the report at once when the uid has a name and otherwise holds it for add_user. Lookup and
// holding happen under one lock; with a gap between them add_user could pass by and the report
// would stay held.
void media_conference_controller::with_account(unsigned uid, held_reports::kind kind,
                                               held_reports::report report) {
    std::string account;
    {
        std::lock_guard<std::mutex> hold(m_userLock);
        const auto found = m_users.find(uid);
        if (found == m_users.end()) {
            m_unnamed.hold(uid, kind, std::move(report));
            return;
        }
        account = found->second;
    }
    report(account);
}

// The name moves to m_departed because the signalling may report the leave before the engine does,
// and onUserOffline still needs the account then.
void media_conference_controller::remove_user(unsigned uid) {
    std::lock_guard<std::mutex> hold(m_userLock);
    m_unnamed.forget(uid);
    const auto found = m_users.find(uid);
    if (found == m_users.end()) return;
    m_departed[uid] = found->second;
    m_users.erase(found);
}

void media_conference_controller::forget_unnamed(unsigned uid) {
    std::lock_guard<std::mutex> hold(m_userLock);
    m_unnamed.forget(uid);
}

// Gives the name once and removes it, so a later offline report for the uid does not find it
// again.
std::string media_conference_controller::take_departed(unsigned uid) {
    std::lock_guard<std::mutex> hold(m_userLock);
    const auto found = m_departed.find(uid);
    if (found == m_departed.end()) return std::string();
    std::string account = std::move(found->second);
    m_departed.erase(found);
    return account;
}

void media_conference_controller::onChannelUserJoined(const std::string& account, uint32_t uid) {
    // The account is the user's login session: never logged in full.
    m_logger->info("user joined channel %s %d", masked(account).c_str(), static_cast<int>(uid));
    // The account is cut at its first NUL character: "abc\0\0" becomes "abc". Without one, find
    // returns npos and substr keeps the whole text.
    add_user(uid, account.substr(0, account.find('\0')));
}

void media_conference_controller::onChannelUserLeaved(const std::string& account, uint32_t uid) {
    m_logger->info("user levaed channel %s %d", masked(account).c_str(), static_cast<int>(uid));
    remove_user(uid);
}

void media_conference_controller::onChannelUserList(
    const std::vector<std::pair<std::string, uint32_t>>& members) {
    // A member may also be announced by onChannelUserJoined. The second naming finds no held
    // reports, so nothing is delivered twice.
    for (const auto& [account, uid] : members) add_user(uid, account);
}

void media_conference_controller::onUserJoined(unsigned uid, int) {
    m_logger->info("onUserJoined:%d", static_cast<int>(uid));
    with_account(uid, held_reports::kind::joined,
                 [this](const std::string& account) { raise(conference_event::joined, account); });
}

void media_conference_controller::onUserOffline(unsigned uid, int) {
    m_logger->info("onUserOffline:%d", static_cast<int>(uid));
    // Held reports go first: if the uid were named later, they would announce a participant who
    // has already left.
    forget_unnamed(uid);
    std::string account = get_user_name(uid);
    // The signalling's leave may have come first and moved the name to m_departed. A uid that was
    // never named raises nothing.
    if (account.empty()) account = take_departed(uid);
    if (account.empty()) return;
    m_boardVideos->gone(account);
    raise(conference_event::offline, account);
}

void media_conference_controller::onUserMuteAudio(unsigned uid, bool muted) {
    m_logger->info("onUserMuteAudio:%d %d", static_cast<int>(uid), muted ? 1 : 0);
    // The plain this is enough here: a held report lives in this controller's m_unnamed and is run
    // only by its add_user.
    with_account(uid, held_reports::kind::microphone,
                 [this, uid, muted](const std::string& account) {
                     if (muted) {
                         qDebug() << "Micoff";
                         m_logger->info("onUserMuteAudio MIC_CLOSE  %d", static_cast<int>(uid));
                         raise(conference_event::mic_off, account);
                     } else {
                         qDebug() << "Micon";
                         raise(conference_event::mic_on, account);
                     }
                 });
}

void media_conference_controller::onUserMuteVideo(unsigned uid, bool muted) {
    m_logger->info("onUserMuteVideo:%d %d", static_cast<int>(uid), muted ? 1 : 0);
    const std::string account = get_user_name(uid);
    if (!account.empty())
        raise(muted ? conference_event::video_on : conference_event::video_off, account);
}

void media_conference_controller::onUserEnableVideo(unsigned uid, bool enabled) {
    m_logger->warning("onUserEnableVideo:%d %d", static_cast<int>(uid), enabled ? 1 : 0);
    with_account(uid, held_reports::kind::video, [this, uid, enabled](const std::string& account) {
        // The canvas needs the account as its view text, which is why the whole report waits for
        // the name. The engine passes the same text to createRenderer, which ties the picture to
        // the participant.
        if (m_engine) m_engine->setupRemoteVideo({canvas_view(account), 1, uid});
        m_boardVideos->video(account, enabled);
        raise(enabled ? conference_event::video_on : conference_event::video_off, account);
    });
}

void media_conference_controller::onFirstRemoteVideoFrame(unsigned uid, int width, int height,
                                                          int) {
    m_logger->info("first picture of %d %dx%d", static_cast<int>(uid), width, height);
}

// Any state other than a failure counts as having a microphone, a stopped one included. The flag
// is stored and its lock released before the listener runs, so the listener may call
// has_microphone.
void media_conference_controller::onLocalAudioStateChanged(int state, int) {
    const bool available = state != media::audio_failed;
    if (!available) m_logger->warning("no microphone: nothing is sent");
    {
        std::lock_guard<std::mutex> hold(m_microphoneLock);
        m_microphone = available;
    }
    // Held during the call so that set_microphone_listener returns only when the old listener is
    // no longer running. For the same reason a listener must not replace itself from inside the
    // call.
    std::lock_guard<std::mutex> calling(m_listenerLock);
    if (m_microphoneListener) m_microphoneListener(available);
}

bool media_conference_controller::has_microphone() const {
    std::lock_guard<std::mutex> hold(m_microphoneLock);
    return m_microphone;
}

void media_conference_controller::set_microphone_listener(std::function<void(bool)> listener) {
    std::lock_guard<std::mutex> calling(m_listenerLock);
    m_microphoneListener = std::move(listener);
}

bool media_conference_controller::wait_for_replies(std::chrono::milliseconds longest) {
    return m_replies.wait_until_none(longest);
}

void media_conference_controller::onAudioVolumeIndication(
    const std::vector<media::speaker_volume>& speakers, int totalVolume) {
    // The loudest speaker comes first, and the event goes to that one alone. Whether it is loud or
    // quiet is judged by the volume of the whole mix.
    if (speakers.empty()) return;
    const std::string account = get_user_name(speakers.front().uid);
    if (account.empty()) return;
    raise(totalVolume >= kLoudVolume ? conference_event::loud : conference_event::quiet, account);
}

// The source is stored first because enable_local_video reads it back from m_source. Without an
// engine that call returns 0 as well, so the source stays recorded but no ready notice is sent.
void media_conference_controller::open_video_source(live_source source) {
    {
        std::lock_guard<std::mutex> hold(m_joinLock);
        m_source = std::move(source);
    }
    if (enable_local_video(true) == 0) {
        if (m_engine) emit conference_notices::instance()->local_video_ready();
        return;
    }
    // Nothing is sent: the source does not count as open.
    std::lock_guard<std::mutex> hold(m_joinLock);
    m_logger->warning("video source %d does not open", m_source.type);
    m_source.type = live_source::kNone;
}

// The type is cleared last, since stopping depends on it: enable_local_video(false) stops the
// preview only while the source still reads as a camera. Only the type is reset; the other fields
// keep their old values. Returns 0 when nothing was open.
int media_conference_controller::close_video_source() {
    int result = 0;
    const live_source current = get_video_source();
    if (current.type == live_source::kScreen || current.type == live_source::kWindow) {
        if (m_engine) result = m_engine->stopScreenCapture();
    } else if (current.type == live_source::kCamera) {
        result = enable_local_video(false);
    }
    std::lock_guard<std::mutex> hold(m_joinLock);
    m_source.type = live_source::kNone;
    return result;
}

live_source media_conference_controller::get_video_source() {
    std::lock_guard<std::mutex> hold(m_joinLock);
    return m_source;
}

// Switches capture on or off for the source in m_source. Without an engine there is nothing to do
// and the result is 0. Otherwise the result is that of the last step that sets it: for a camera or
// a screen the start or stop of the capture, which replaces the results of the canvas and the
// parameters.
int media_conference_controller::enable_local_video(bool on) {
    if (!m_engine) return 0;
    const auto parameters = m_engine->queryParameters();
    const live_source source = get_video_source();
    const bool screen = source.type == live_source::kScreen || source.type == live_source::kWindow;
    int result = 0;
    if (on) {
        result = m_engine->setupLocalVideo({canvas_view(get_local_account()), 1, 0});
        if (parameters) result = parameters->setParameters(kCaptureOn);
        if (source.type == live_source::kCamera) {
            // The device must be chosen before startPreview, because the choice applies to the
            // next preview.
            if (const auto devices = m_engine->queryDeviceManager())
                devices->setDevice(source.device_id);
            m_logger->info("use camera:%s", source.device_id.c_str());
            m_engine->setVideoProfile(kCameraProfile, false);
            result = m_engine->startPreview();
        } else if (screen) {
            m_engine->setVideoProfile(kScreenProfile, false);
            // The whole screen is window handle 0.
            result = m_engine->startScreenCapture(
                source.type == live_source::kWindow ? source.handle : 0, kCaptureFrequency, nullptr,
                kCaptureBitrate);
            if (result != 0) m_logger->warning("start screen capture failed\n");
        }
        return result;
    }
    // With no source open, as at the start of a conference, these switches are all that is
    // changed.
    if (parameters) result = parameters->setParameters(kCaptureOff);
    if (source.type == live_source::kCamera)
        result = m_engine->stopPreview();
    else if (screen)
        result = m_engine->stopScreenCapture();
    return result;
}

// Returns the search as a function instead of running it. It captures the device manager and the
// logger but not the controller, so it can run later and elsewhere, even after the controller is
// gone. Without a device manager, or when the devices cannot be listed, it gives an empty list.
std::function<std::vector<live_source>()> media_conference_controller::camera_search() {
    std::shared_ptr<media::video_device_manager> devices;
    if (m_engine) devices = m_engine->queryDeviceManager();
    return [devices, logger = m_logger] {
        std::vector<live_source> cameras;
        const auto collection = devices ? devices->enumerateVideoDevices() : nullptr;
        if (!collection) return cameras;
        const int count = collection->getCount();
        for (int i = 0; i < count; ++i) {
            std::string name, id;
            // A device that cannot be read is skipped, but the others keep the engine's index: if
            // the second of three fails, the handles are 0 and 2.
            if (collection->getDevice(i, name, id) != 0) continue;
            logger->info("found camera:%s\t%s\n", name.c_str(), id.c_str());
            live_source camera;
            camera.type = live_source::kCamera;
            camera.handle = i;
            camera.name = name;
            camera.device_id = id;
            cameras.push_back(camera);
        }
        return cameras;
    };
}

int media_conference_controller::get_camera_count() {
    return static_cast<int>(get_camera_list().size());
}

}  // namespace velorin::conference
