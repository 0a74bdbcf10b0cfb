#pragma once

#include "conference/conference_event.h"
#include "conference/live_source.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velorin::conference {

class conference_renderer;

// The conference as the application sees it, whatever media engine stands behind it.
class VideoConferenceController {
public:
    virtual ~VideoConferenceController() = 0;

    // Whether the engine is ready.
    virtual bool init() = 0;
    // 0 started (the rest follows asynchronously), 3 the engine could not be made.
    virtual int join_channel(std::string channel) = 0;
    virtual int leave_channel() = 0;
    // 0, or 4 without an engine.
    virtual int mute_local_audio() = 0;
    virtual int unmute_local_audio() = 0;
    virtual int get_camera_count() = 0;
    virtual void open_video_source(live_source source) = 0;
    virtual int close_video_source() = 0;
    virtual std::vector<std::string> get_device_list() { return {}; }
    // The device search as it stands now, to run on any thread: it may start the media backend
    // and wait on it, so the GUI thread never runs it.
    virtual std::function<std::vector<live_source>()> camera_search() {
        return [] { return std::vector<live_source>(); };
    }
    // Searches on the calling thread.
    std::vector<live_source> get_camera_list() { return camera_search()(); }
    virtual live_source get_video_source() = 0;
    virtual std::string get_local_uid() = 0;
    virtual std::string get_local_account() = 0;
    // Exact text: the local account differs from one that differs only in letter case.
    virtual bool is_local_user(const std::string& user);
    // Whether the microphone recorded at the last join (true before any), and who hears of each
    // change, on the engine's thread: a listener replaced (or cleared) is neither called nor still
    // being called once this returns.
    virtual bool has_microphone() const { return true; }
    virtual void set_microphone_listener(std::function<void(bool available)>) {}
    // Waits until no reply to a request of a join can reach the controller any more, or `longest`
    // passed (false then); after a leave, for whoever goes before the controller.
    virtual bool wait_for_replies(std::chrono::milliseconds) { return true; }

    void set_renderer(std::shared_ptr<conference_renderer> renderer);
    std::shared_ptr<conference_renderer> get_renderer() const;

    // The participant registry's kind for an event code; 0 for the codes that change nothing
    // there (the local user's own and unknown ones).
    static int registry_kind(int code);
    // Any thread: the event reaches the participant registry under the user's account.
    void notify_event(const conference_event& event);
    void on_video_frame(const std::string& user, const unsigned char* rgb, int width, int height);
    void on_yuv_frame(const std::string& user, const unsigned char* y, const unsigned char* u,
                      const unsigned char* v, int width, int height);

private:
    std::shared_ptr<conference_renderer> m_renderer;
};

}  // namespace velorin::conference
