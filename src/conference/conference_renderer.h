#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace VLRender {
class ConferenceScreen;
class Context;
namespace Media {
struct FrameData;
}
namespace Scene {
class VideoListScene;
}
}  // namespace VLRender

namespace velorin::conference {

// Passes the conference's decoded pictures on to the board's video hub, and draws the grid of
// participant videos of the video window into a render context of its own.
//
// push_frame runs on the engine's decoding threads and touches no member; the screen
// operations run on the video window's GUI thread.
class conference_renderer {
public:
    enum state : int { created = 0, running = 1, released = 2, stopped = 3 };

    ~conference_renderer();

    // The picture reaches the live-video widget registered under the view text, if any (true).
    bool push_frame(const std::string& view, const VLRender::Media::FrameData& frame);

    // A new context of that GL type with a screen of that size; false (and no screen) for a
    // type the render core does not know.
    bool init_gl(int glType, int width, int height);
    bool create_screen(int width, int height);
    std::shared_ptr<VLRender::Scene::VideoListScene> get_video_list_scene() const;
    void render();
    // The video under the point (widget pixels) becomes the main one.
    void click(int x, int y);
    void set_running();
    // Stops showing: every participant's pictures are let go.
    void stop();
    void clear();
    // Any thread: only while running, into the user's tile or, for a user without one, a new
    // live-video widget on the board.
    void on_frame(const std::string& user, const VLRender::Media::FrameData& frame);

    int get_state() const { return m_state; }
    bool has_screen() const;

private:
    std::shared_ptr<VLRender::ConferenceScreen> screen() const;

    std::shared_ptr<VLRender::Context> m_context;
    // Replaced on the GUI thread while on_frame may read it on another.
    mutable std::mutex m_screenLock;
    std::shared_ptr<VLRender::ConferenceScreen> m_screen;
    std::atomic<int> m_state{created};
};

}  // namespace velorin::conference
