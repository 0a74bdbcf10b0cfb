#pragma once

#include "conference/live_source.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velorin::conference {

namespace media {
class media_stack;
}

class VideoConferenceController;
class conference_renderer;

// The application's one way into the video conference: the controller that talks to the media
// engine and the renderer that hands its pictures to the board. GUI thread.
class conference_service {
public:
    // The program's media backend, with the application identifier of "velorin.json".
    conference_service();
    conference_service(std::shared_ptr<media::media_stack> stack, std::string appId);
    ~conference_service();

    conference_service(const conference_service&) = delete;
    conference_service& operator=(const conference_service&) = delete;

    // Joins at once when the media backend is ready; otherwise returns, and the join starts on
    // this thread's event loop once the backend is ready, unless a leave or another join came
    // meanwhile.
    void join_channel(std::string channel);
    // Ends the local user's live video on the board first, joined or not; every capture stops and
    // the source is cleared.
    void leave_channel();
    int mute_local_audio();
    int unmute_local_audio();
    // The cameras the last search found, at once; each call starts a new search on a thread of
    // its own (one at a time), whose list replaces this one on this thread's event loop. The
    // search starts GStreamer and may wait on it: the GUI thread never does.
    std::vector<live_source> get_camera_list();
    // The cameras last found, the whole screen and one window.
    int get_video_source_count();
    live_source get_video_source();
    bool has_video_source();
    void source_changed(live_source source);
    void close_video_source();
    // No microphone: nothing is sent, and the user is told.
    bool has_microphone() const;
    // Hears of each change, on the engine's thread. A listener replaced (or cleared) is neither
    // called nor still being called once this returns: its receiver may go then.
    void set_microphone_listener(std::function<void(bool available)> listener);
    // After a leave: waits (at most `longest`) until no reply of the join can arrive any more;
    // false when it gave up.
    bool wait_for_replies(std::chrono::milliseconds longest);
    std::string get_local_uid();
    std::string get_local_account();
    std::string get_account() { return get_local_account(); }
    std::vector<std::string> get_device_list();
    std::shared_ptr<conference_renderer> get_renderer() const { return m_renderer; }
    // A flag of the meeting window's; the service does not act on it.
    bool is_video_enabled() const { return m_videoEnabled; }
    void set_video_enabled(bool enabled) { m_videoEnabled = enabled; }

private:
    struct join_gate;

    // The join numbered `join`, unless a leave or another join overtook it.
    void start_join(unsigned join, const std::string& channel);
    void search_cameras();
    void found_cameras(std::vector<live_source> cameras);

    const std::shared_ptr<media::media_stack> m_stack;
    // Hands a join (once the backend is ready) or a camera list to this thread, while the service
    // lives.
    const std::shared_ptr<join_gate> m_gate;
    // Numbers the joins: a leave or a later join makes an earlier one that waits stale.
    unsigned m_joins = 0;
    std::shared_ptr<conference_renderer> m_renderer;
    std::shared_ptr<VideoConferenceController> m_controller;
    bool m_videoEnabled = true;
    std::vector<live_source> m_cameras;
    bool m_searching = false;
    // Asked while a search ran: the devices may have changed since it began.
    bool m_searchAgain = false;
};

}  // namespace velorin::conference
