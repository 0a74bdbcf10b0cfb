#pragma once

#include "conference/media/external_video_renderer.h"
#include "conference/media/media_event_handler.h"
#include "conference/media/signalling_client.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velorin::conference::gst {
class gst_media_engine;
class relay_address;
}  // namespace velorin::conference::gst

namespace VLTest {

// Test pictures' colours (0xRRGGBB), far apart so that a mean colour tells whose picture it is.
constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kBlue = 0x0000ff;

struct mean_colour {
    int red = 0, green = 0, blue = 0;
};

// One participant of a conference on the program's GStreamer engine and signalling client, driven
// as the conference controller drives them, against the stand-in on 127.0.0.1. It records what
// reaches it: the relay's and the signalling's reports as text lines, each sender's newest
// picture as its mean colour and how many came, and the newest volume indication.
class media_peer : public velorin::conference::media::media_event_handler,
                   public velorin::conference::media::signalling_events,
                   public velorin::conference::media::external_video_render_factory {
public:
    // The test picture's colour (0xRRGGBB) stands in for the camera, a tone for the microphone.
    media_peer(int standInPort, uint32_t testColour,
               std::chrono::milliseconds linkTimeout = std::chrono::seconds(10));
    ~media_peer() override;

    // Signs in with the stand-in's token for the account and joins the channel with the key
    // given (the stand-in's own when empty); true once the relay accepted it.
    bool join(const std::string& account, const std::string& channel, const std::string& key = "");
    uint32_t uid() const;
    int start_camera();
    int start_screen(unsigned long window);
    void mute(bool muted);
    int leave();

    std::optional<mean_colour> colour_of(uint32_t uid) const;
    // The pictures shown of the sender so far (0: the local preview), and the newest one's size.
    int pictures_of(uint32_t uid) const;
    std::pair<int, int> size_of(uint32_t uid) const;
    // When each picture of the sender was shown.
    std::vector<std::chrono::steady_clock::time_point> picture_times(uint32_t uid) const;
    // The newest total volume; -1 before any indication.
    int total_volume() const;
    std::vector<std::string> events() const;
    bool has_event(const std::string& event) const;
    // Waits for the event; false after the limit.
    bool wait_event(const std::string& event, int timeoutMs = 10000) const;

    velorin::conference::gst::gst_media_engine& engine() { return *m_engine; }

    void onJoinChannelSuccess(const std::string& channel, unsigned uid, int elapsed) override;
    void onError(int code, const char* message) override;
    void onLeaveChannel() override;
    void onUserJoined(unsigned uid, int elapsed) override;
    void onUserOffline(unsigned uid, int reason) override;
    void onLocalAudioStateChanged(int state, int error) override;
    void onUserMuteAudio(unsigned uid, bool muted) override;
    void onUserEnableVideo(unsigned uid, bool enabled) override;
    void onAudioVolumeIndication(
        const std::vector<velorin::conference::media::speaker_volume>& speakers,
        int totalVolume) override;
    void onLoginSuccess(uint32_t uid, int socket) override;
    void onLoginFailed(int code) override;
    void onChannelUserJoined(const std::string& account, uint32_t uid) override;
    void onChannelUserLeaved(const std::string& account, uint32_t uid) override;
    void onChannelUserList(const std::vector<std::pair<std::string, uint32_t>>& members) override;

    std::shared_ptr<velorin::conference::media::external_video_renderer> createRenderer(
        const velorin::conference::media::render_context& context) override;

    // From a renderer, on a decoding thread.
    void pictured(const std::string& view, const velorin::conference::media::video_frame& frame);

private:
    void add_event(std::string event);

    const std::shared_ptr<velorin::conference::gst::relay_address> m_relay;
    std::shared_ptr<velorin::conference::gst::gst_media_engine> m_engine;
    std::shared_ptr<velorin::conference::media::signalling_client> m_signalling;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_events;
    uint32_t m_uid = 0;
    std::string m_joinAnswer;
    int m_totalVolume = -1;
    std::string m_localView = "local";
    // What a canvas showed: the newest picture's colour and size, and how many came.
    struct shown {
        mean_colour colour;
        int width = 0, height = 0;
        int pictures = 0;
        std::vector<std::chrono::steady_clock::time_point> times;
    };
    // The shown of a sender (0: the local preview); empty when none came.
    std::optional<shown> shown_of(uint32_t uid) const;

    // View texts of the canvases, one per sender, and what each showed.
    std::map<uint32_t, std::unique_ptr<std::string>> m_views;
    std::map<std::string, shown> m_shown;
};

// The mean colour of an I420 picture (BT.601, limited range).
mean_colour mean_colour_of(const velorin::conference::media::video_frame& frame);

}  // namespace VLTest
