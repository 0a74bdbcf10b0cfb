#pragma once

#include "conference/board_videos.h"
#include "conference/delayed_task.h"
#include "conference/held_reports.h"
#include "conference/media/external_video_renderer.h"
#include "conference/media/media_event_handler.h"
#include "conference/media/signalling_client.h"
#include "conference/pending_replies.h"
#include "conference/video_conference_controller.h"
#include "mission/base_mission.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace VLCore::Log {
class Logger;
}

namespace velorin::conference {

namespace media {
class media_engine;
class media_stack;
}  // namespace media

class VideoRenderer;

// The conference on a media engine and a signalling service. A join runs as a chain: the
// signalling token (asked once per process), the signalling login that gives the numeric uid,
// the signalling channel with the channel key, then the engine's channel. Each step is started by
// the completion of the one before, on the mission pool's and the services' threads.
//
// Join state: 0 never joined, 1 waiting for the token, 2 login sent, 3 key asked, 4 engine join
// sent, 5 in the channel. A completion that arrives in another state than the one it belongs to
// keeps what it brought and starts nothing. A leave returns to 0, so that a completion still on its
// way starts nothing either. A join into the channel that is joined or being joined changes
// nothing; a join into another one leaves first.
//
// A step that fails (a login or a channel key refused, the signalling link gone) starts the join
// again from the login after a delay that grows with each failure in a row: a conference lost to
// an outage reports the loss (event 10) and rejoins by itself, the engine in place with its
// capture going on, and reports the rejoin (event 8). A leave stops every capture and clears the
// source: the next join starts without local video.
class media_conference_controller
    : public VideoConferenceController,
      public media::media_event_handler,
      public media::signalling_events,
      public media::external_video_render_factory,
      public std::enable_shared_from_this<media_conference_controller> {
public:
    // A volume indication at or above this total is a speaker.
    static constexpr int kLoudVolume = 50;

    // The application identifier is the deployment's (32 lower-case hexadecimal characters);
    // without a valid one no engine is made.
    media_conference_controller(std::shared_ptr<media::media_stack> stack, std::string appId);
    // Leaves and stops the engine and the signalling client before anything they call goes.
    ~media_conference_controller() override;

    bool init() override;
    int join_channel(std::string channel) override;
    int leave_channel() override;
    int mute_local_audio() override;
    int unmute_local_audio() override;
    int get_camera_count() override;
    void open_video_source(live_source source) override;
    int close_video_source() override;
    std::function<std::vector<live_source>()> camera_search() override;
    live_source get_video_source() override;
    std::string get_local_uid() override;
    std::string get_local_account() override;

    int join_state() const;
    bool has_microphone() const override;
    void set_microphone_listener(std::function<void(bool available)> listener) override;
    bool wait_for_replies(std::chrono::milliseconds longest) override;

    // The first retry's delay, doubled after each failure in a row up to the longest.
    static constexpr std::chrono::milliseconds kFirstRetryDelay{500};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{30000};

    // The engine's reports.
    void onJoinChannelSuccess(const std::string& channel, unsigned uid, int elapsed) override;
    void onRejoinChannelSuccess(const std::string& channel, unsigned uid, int elapsed) override;
    void onWarning(int code, const char* message) override;
    void onError(int code, const char* message) override;
    void onLeaveChannel() override;
    void onConnectionLost() override;
    void onConnectionInterrupted() override;
    void onUserJoined(unsigned uid, int elapsed) override;
    void onUserOffline(unsigned uid, int reason) override;
    void onUserMuteAudio(unsigned uid, bool muted) override;
    void onUserMuteVideo(unsigned uid, bool muted) override;
    void onUserEnableVideo(unsigned uid, bool enabled) override;
    void onLocalAudioStateChanged(int state, int error) override;
    void onFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed) override;
    void onAudioVolumeIndication(const std::vector<media::speaker_volume>& speakers,
                                 int totalVolume) override;

    // The signalling service's reports.
    void onLoginSuccess(uint32_t uid, int socket) override;
    void onLoginFailed(int code) override;
    void onLogout(int code) override;
    void onReconnecting(uint32_t retries) override;
    void onReconnected(int socket) override;
    void onChannelJoined(const std::string& channel) override;
    void onChannelJoinFailed(const std::string& channel, int code) override;
    void onChannelLeaved(const std::string& channel, int code) override;
    void onChannelUserJoined(const std::string& account, uint32_t uid) override;
    void onChannelUserLeaved(const std::string& account, uint32_t uid) override;
    void onChannelUserList(const std::vector<std::pair<std::string, uint32_t>>& members) override;

    // One renderer per view text, kept for the controller's life.
    std::shared_ptr<media::external_video_renderer> createRenderer(
        const media::render_context& context) override;

private:
    bool make_engine();
    void request_token();
    void login_signalling();
    void request_channel_key();
    void join_rtc_channel();
    void on_token(const std::string& account, velorin::mission::mission_status status,
                  velorin::mission::base_mission* done);
    // The token is the session's: a join under another session (a new login) asks again. Under
    // the join lock.
    bool has_token() const;
    void on_channel_key(velorin::mission::mission_status status,
                        velorin::mission::base_mission* done);
    using completion =
        std::function<void(media_conference_controller*, velorin::mission::mission_status,
                           velorin::mission::base_mission*)>;
    // A GET of the meeting server on the mission pool, completed on this controller while it
    // lives.
    void post_request(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& query,
                      completion done);

    int enable_local_video(bool on);
    // Starts the join again from the login, after the delay its failures in a row have grown to.
    void retry_later();
    void retry();
    // The canvas view text of an account: one stable text per account for the controller's life.
    const std::string* canvas_view(const std::string& account);

    std::string get_user_name(unsigned uid);
    // Names the uid and makes the reports held for it.
    void add_user(unsigned uid, const std::string& account);
    // Makes the report with the uid's account now, or once the signalling names the uid.
    void with_account(unsigned uid, held_reports::kind kind, held_reports::report report);
    void forget_unnamed(unsigned uid);
    void remove_user(unsigned uid);
    // The account of a uid that left the signalling channel and that the engine has not yet
    // reported offline, once; empty otherwise.
    std::string take_departed(unsigned uid);
    void raise(int code, const std::string& user);

    const std::shared_ptr<media::media_stack> m_stack;
    const std::string m_appId;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
    // Made on the first join and kept; read by the completions on other threads afterwards.
    std::shared_ptr<media::media_engine> m_engine;
    std::shared_ptr<media::signalling_client> m_signalling;

    // The join's progress: written by the GUI thread, the mission pool and the signalling thread.
    mutable std::mutex m_joinLock;
    // Orders each step of a join that calls out (login, channel join, engine join) against a
    // leave, so that none follows it.
    std::mutex m_signallingLock;
    int m_joinState = 0;
    std::string m_token;
    // The local account (session) the token was given for.
    std::string m_tokenAccount;
    std::string m_channelKey;
    uint32_t m_uid = 0;
    std::string m_channel;
    std::string m_localAccount;
    live_source m_source;
    // Failures in a row since the channel was last reached.
    int m_failures = 0;
    delayed_task m_retry;

    mutable std::mutex m_microphoneLock;
    bool m_microphone = true;
    // Held while the listener is called: whoever replaces it waits for a call under way.
    std::mutex m_listenerLock;
    std::function<void(bool)> m_microphoneListener;
    // The meeting server's replies on their way: each holds this controller while it runs.
    pending_replies m_replies;

    // The engine asks for renderers and sets up canvases on threads of its own.
    std::mutex m_renderLock;
    std::map<std::string, std::shared_ptr<VideoRenderer>> m_renderers;
    // Shared with the renderers, which the engine may hold on to.
    const std::shared_ptr<board_videos> m_boardVideos = std::make_shared<board_videos>();
    std::set<std::string> m_canvasViews;

    std::mutex m_userLock;
    std::map<unsigned, std::string> m_users;
    // The signalling's leave and the engine's offline report come on different connections in
    // either order: the account of a uid that left is kept for its offline report.
    std::map<unsigned, std::string> m_departed;
    held_reports m_unnamed;
};

}  // namespace velorin::conference
