/*
 * Plays the conference's media engine and signalling service: calls become text lines in one
 * shared log, and no media flows. The stack makes the engine and the signalling client, which keep
 * a reference to it, and the engine hands out parameter and device objects that write to the same
 * log. Handlers the conference passes in are stored on the stack, where a test can raise events
 * through them. Two holds keep preparation or a device search waiting until the test ends them.
 * The stack has to outlive its engines and clients, as even the engine's destructor logs.
 */
#include "app/recording_media_stack.h"

#include "conference/media/external_video_renderer.h"
#include "conference/media/media_event_handler.h"
#include "conference/media/media_parameters.h"
#include "conference/media/video_device_manager.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace VLTest {

using namespace velorin::conference::media;

namespace {

std::string flag(bool value) {
    return value ? "true" : "false";
}

// Writes method, key and value as one line, such as "setInt k 5", and answers 0. It keeps only a
// reference to the log, which has to outlive it.
class recording_parameters : public media_parameters {
public:
    explicit recording_parameters(media_call_log& log) : m_log(log) {}
    int setParameters(const std::string& json) override {
        m_log.add("setParameters " + json);
        return 0;
    }
    int setBool(const std::string& key, bool value) override {
        m_log.add("setBool " + key + " " + flag(value));
        return 0;
    }
    int setInt(const std::string& key, int value) override {
        m_log.add("setInt " + key + " " + std::to_string(value));
        return 0;
    }
    int setObject(const std::string& key, const std::string& json) override {
        m_log.add("setObject " + key + " " + json);
        return 0;
    }

private:
    media_call_log& m_log;
};

// Owns a copy of the camera list, so changes a test makes after the search don't show in its
// result.
class recording_cameras : public video_device_collection {
public:
    explicit recording_cameras(std::vector<recorded_camera> cameras)
        : m_cameras(std::move(cameras)) {}
    int getCount() override { return static_cast<int>(m_cameras.size()); }
    int getDevice(int index, std::string& name, std::string& id) override {
        // An index outside the list throws std::out_of_range; a negative one becomes a huge size_t
        // and ends the same way.
        const recorded_camera& camera = m_cameras.at(static_cast<size_t>(index));
        // A failing camera still counts in getCount, and name and id stay untouched, so callers
        // have to check the result before they use them.
        if (camera.fails) return -1;
        name = camera.name;
        id = camera.id;
        return 0;
    }

private:
    std::vector<recorded_camera> m_cameras;
};

// Copies the cameras and shares ownership of the hold, so a search that is still waiting has what
// it needs even after the stack is gone. The log is a mere reference, which the search doesn't
// touch; setDevice does.
class recording_devices : public video_device_manager {
public:
    recording_devices(media_call_log& log, std::vector<recorded_camera> cameras,
                      std::shared_ptr<device_search_hold> hold)
        : m_log(log), m_cameras(std::move(cameras)), m_hold(std::move(hold)) {}
    std::shared_ptr<video_device_collection> enumerateVideoDevices() override {
        {
            // The predicate covers a hold that ended before the wait began as well as spurious
            // wake-ups. The result of wait_for isn't used: after 30 s the search goes on and
            // returns its cameras even if still held.
            std::unique_lock<std::mutex> held(m_hold->lock);
            m_hold->ended.wait_for(held, std::chrono::seconds(30),
                                   [this] { return !m_hold->held; });
        }
        return std::make_shared<recording_cameras>(m_cameras);
    }
    int setDevice(const std::string& id) override {
        m_log.add("setDevice " + id);
        return 0;
    }

private:
    media_call_log& m_log;
    std::vector<recorded_camera> m_cameras;
    const std::shared_ptr<device_search_hold> m_hold;
};

class recording_signalling : public signalling_client {
public:
    explicit recording_signalling(recording_media_stack& stack) : m_stack(stack) {}
    // The pointer is stored before the line is logged, so a test that waits for "callbackSet"
    // finds it in place.
    void callbackSet(signalling_events* events) override {
        m_stack.events = events;
        m_stack.log.add("callbackSet");
    }
    void login(const std::string& appId, const std::string& account, const std::string& token,
               uint32_t uid, const char* deviceId) override {
        // The check for null is needed because appending a null char pointer to a std::string is
        // undefined behaviour.
        m_stack.log.add("login " + appId + " " + account + " " + token + " " + std::to_string(uid) +
                        " " + (deviceId ? deviceId : "null"));
    }
    void channelJoin(const std::string& channel) override {
        m_stack.log.add("channelJoin " + channel);
    }
    void channelLeave(const std::string& channel) override {
        m_stack.log.add("channelLeave " + channel);
    }
    void logout() override { m_stack.log.add("logout"); }

private:
    recording_media_stack& m_stack;
};

}  // namespace

// Stands outside the unnamed namespace because the stack's header names it as a friend. Inside, it
// would be a different class, without access to m_searchHold, m_canvasLock and m_canvases.
class recording_media_engine : public media_engine {
public:
    explicit recording_media_engine(recording_media_stack& stack) : m_stack(stack) {}
    // Shows a test when the last reference to the engine went away.
    ~recording_media_engine() override { m_stack.log.add("engine destroyed"); }

    int initialize(const engine_context& context) override {
        // registerEventHandler writes the same field, so the later of the two calls decides which
        // handler a test reaches.
        m_stack.handler = context.handler;
        m_stack.log.add("initialize " + context.appId);
        return 0;
    }
    void registerEventHandler(media_event_handler* handler) override {
        m_stack.handler = handler;
        m_stack.log.add("registerEventHandler");
    }
    std::shared_ptr<media_parameters> queryParameters() override {
        return std::make_shared<recording_parameters>(m_stack.log);
    }
    std::shared_ptr<video_device_manager> queryDeviceManager() override {
        // Each query copies the camera list as it is at that moment; managers handed out earlier
        // keep the old one but share the same hold.
        return std::make_shared<recording_devices>(m_stack.log, m_stack.cameras,
                                                   m_stack.m_searchHold);
    }
    bool registerVideoRenderFactory(external_video_render_factory* factory) override {
        m_stack.factory = factory;
        m_stack.log.add("registerVideoRenderFactory");
        return true;
    }
    // Writes through build without a check, so callers have to pass a valid pointer.
    std::string getVersion(int* build) override {
        *build = 1;
        return "recording";
    }
    int joinChannel(const std::string& key, const std::string& channel, const char* info,
                    unsigned uid) override {
        m_stack.log.add("joinChannel " + key + " " + channel + " " + (info ? info : "null") + " " +
                        std::to_string(uid));
        return 0;
    }
    int leaveChannel() override { return record("leaveChannel"); }
    int setChannelProfile(int profile) override {
        return record("setChannelProfile " + std::to_string(profile));
    }
    int setClientRole(int role) override { return record("setClientRole " + std::to_string(role)); }
    int enableVideo() override { return record("enableVideo"); }
    int setupLocalVideo(const video_canvas& canvas) override {
        // Kept before the line is logged, so whoever waits for the line finds the canvas in
        // canvases(). The line holds the text that view points to, which therefore has to be set.
        keep(canvas);
        return record("setupLocalVideo " + *canvas.view + " " + std::to_string(canvas.renderMode) +
                      " " + std::to_string(canvas.uid));
    }
    int setupRemoteVideo(const video_canvas& canvas) override {
        keep(canvas);
        return record("setupRemoteVideo " + *canvas.view + " " + std::to_string(canvas.renderMode) +
                      " " + std::to_string(canvas.uid));
    }
    int setVideoProfile(int profile, bool swap) override {
        return record("setVideoProfile " + std::to_string(profile) + " " + flag(swap));
    }
    int startPreview() override { return record("startPreview"); }
    int stopPreview() override { return record("stopPreview"); }
    // The 0 from record is dropped in favour of the scripted result, so a test can make the
    // capture fail and still see the attempt. Of rect, only its presence is logged.
    int startScreenCapture(long window, int frequency, const void* rect, int bitrate) override {
        record("startScreenCapture " + std::to_string(window) + " " + std::to_string(frequency) +
               " " + (rect ? "rect" : "null") + " " + std::to_string(bitrate));
        return m_stack.screen_capture_result;
    }
    int stopScreenCapture() override { return record("stopScreenCapture"); }

private:
    // Returns 0 so that an override can log and report success in one expression.
    int record(std::string line) {
        m_stack.log.add(std::move(line));
        return 0;
    }
    // Adds without replacing: setting up the same uid twice leaves two entries, the newer one
    // last.
    void keep(const video_canvas& canvas) {
        std::lock_guard<std::mutex> hold(m_stack.m_canvasLock);
        m_stack.m_canvases.push_back(canvas);
    }
    recording_media_stack& m_stack;
};

// The lock puts lines from different threads into one order.
void media_call_log::add(std::string line) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.push_back(std::move(line));
}

// Returns a copy made under the lock, so the caller can walk it while further lines arrive.
std::vector<std::string> media_call_log::lines() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
}

std::vector<std::string> media_call_log::after(const std::string& marker) const {
    std::lock_guard<std::mutex> hold(m_lock);
    // Searching backwards finds the last match, and base() of that reverse iterator points one
    // past it. With lines a, m, b, m, c and marker m, only c is returned. Without a match,
    // rend().base() is begin(), which gives the whole log.
    const auto last = std::find(m_lines.rbegin(), m_lines.rend(), marker);
    return {last.base(), m_lines.end()};
}

bool media_call_log::contains(const std::string& line) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

void media_call_log::clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.clear();
}

// Queues the callback while a preparation is held and otherwise runs it at once on the calling
// thread. It runs after the lock is released, because it may call createEngine, which locks the
// same non-recursive mutex.
void recording_media_stack::whenReady(std::function<void()> ready) {
    {
        std::lock_guard<std::mutex> hold(m_preparationLock);
        if (m_preparing) {
            m_waiting.push_back(std::move(ready));
            return;
        }
    }
    ready();
}

void recording_media_stack::hold_preparation() {
    std::lock_guard<std::mutex> hold(m_preparationLock);
    m_preparing = true;
}

void recording_media_stack::end_preparation() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard<std::mutex> hold(m_preparationLock);
        m_preparing = false;
        // Emptying the queue in the same locked step that clears the flag means no callback is
        // lost or run twice: one that comes later sees m_preparing false and runs directly.
        waiting.swap(m_waiting);
    }
    // Wakes the threads blocked in createEngine, which can go on before the queued callbacks have
    // run.
    m_prepared.notify_all();
    // The callbacks run in the order they were queued, on a thread other than the caller's. The
    // join keeps `waiting`, captured by reference, alive long enough and means they are done when
    // this method returns. A callback must not wait for the calling thread, which is blocked here.
    std::thread([&waiting] {
        for (const auto& ready : waiting) ready();
    }).join();
}

void recording_media_stack::hold_device_search() {
    std::lock_guard<std::mutex> hold(m_searchHold->lock);
    m_searchHold->held = true;
}

void recording_media_stack::end_device_search() {
    {
        std::lock_guard<std::mutex> hold(m_searchHold->lock);
        m_searchHold->held = false;
    }
    // Reaches each waiting search, whichever manager started it, since they share one hold.
    m_searchHold->ended.notify_all();
}

std::shared_ptr<media_engine> recording_media_stack::createEngine() {
    {
        std::unique_lock<std::mutex> hold(m_preparationLock);
        // Goes on after 30 s even if the preparation is still held.
        m_prepared.wait_for(hold, std::chrono::seconds(30), [this] { return !m_preparing; });
    }
    // Counts attempts, including those that engine_fails turns into null; the "createEngine" line
    // appears only when an engine is made.
    ++engines_made;
    if (engine_fails) return nullptr;
    log.add("createEngine");
    return std::make_shared<recording_media_engine>(*this);
}

std::shared_ptr<signalling_client> recording_media_stack::createSignalling(const std::string&) {
    log.add("createSignalling");
    return std::make_shared<recording_signalling>(*this);
}

std::vector<video_canvas> recording_media_stack::canvases() const {
    std::lock_guard<std::mutex> hold(m_canvasLock);
    return m_canvases;
}

}  // namespace VLTest
