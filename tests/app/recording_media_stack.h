#pragma once

#include "conference/media/media_engine.h"
#include "conference/media/media_stack.h"
#include "conference/media/rtmp_player.h"
#include "conference/media/signalling_client.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velorin::conference::media {
class external_video_render_factory;
class media_event_handler;
}  // namespace velorin::conference::media

namespace VLTest {

// Every call the conference makes on its media backend, one text line each, in order, with the
// arguments as they passed ("null" for a missing pointer).
class media_call_log {
public:
    void add(std::string line);
    std::vector<std::string> lines() const;
    // The lines after the last one equal to the marker (all lines without it).
    std::vector<std::string> after(const std::string& marker) const;
    bool contains(const std::string& line) const;
    void clear();

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

struct recorded_camera {
    std::string name;
    std::string id;
    // getDevice fails for this camera.
    bool fails = false;
};

// Held, a device search waits (30 s at most) as a hung GStreamer start would. Shared with the
// searches, which may outlive the stack.
struct device_search_hold {
    std::mutex lock;
    std::condition_variable ended;
    bool held = false;
};

// A media backend that records every call and answers as scripted. The test raises the
// engine's and the signalling service's reports through the handlers the conference gave.
class recording_media_stack : public velorin::conference::media::media_stack {
public:
    void whenReady(std::function<void()> ready) override;
    // Until `end_preparation`, the backend prepares as a first initialisation would: readiness
    // is reported at its end, on a thread of its own, and createEngine waits for it (30 s at
    // most).
    void hold_preparation();
    void end_preparation();
    void hold_device_search();
    void end_device_search();
    std::shared_ptr<velorin::conference::media::media_engine> createEngine() override;
    std::shared_ptr<velorin::conference::media::signalling_client> createSignalling(
        const std::string& appId) override;
    std::unique_ptr<velorin::conference::media::rtmp_player> createRtmpPlayer(
        velorin::conference::media::rtmp_player_events*) override {
        return nullptr;
    }

    media_call_log log;
    std::vector<recorded_camera> cameras;
    bool engine_fails = false;
    int screen_capture_result = 0;
    std::atomic<int> engines_made{0};

    // Set by the conference through initialize/registerEventHandler, callbackSet and
    // registerVideoRenderFactory.
    std::atomic<velorin::conference::media::media_event_handler*> handler{nullptr};
    std::atomic<velorin::conference::media::signalling_events*> events{nullptr};
    std::atomic<velorin::conference::media::external_video_render_factory*> factory{nullptr};
    // The canvases set up, for the views the renderers are asked for.
    std::vector<velorin::conference::media::video_canvas> canvases() const;

private:
    friend class recording_media_engine;
    std::mutex m_preparationLock;
    std::condition_variable m_prepared;
    bool m_preparing = false;
    std::vector<std::function<void()>> m_waiting;
    const std::shared_ptr<device_search_hold> m_searchHold = std::make_shared<device_search_hold>();
    mutable std::mutex m_canvasLock;
    std::vector<velorin::conference::media::video_canvas> m_canvases;
};

}  // namespace VLTest
