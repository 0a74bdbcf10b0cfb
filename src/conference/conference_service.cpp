/*
 * Joins and leaves the conference, forwards source and microphone calls to the controller, and
 * keeps a list of cameras. Work that finishes on other threads returns through a gate: under its
 * lock the context object is checked and a call is queued to the service's thread. Joins are
 * numbered so that an outdated one can be recognised. Because the numbers, the camera list and the
 * search flags are used on the service's thread only, they need no lock.
 */
#include "conference/conference_service.h"

#include "conference/conference_renderer.h"
#include "conference/media/default_media_stack.h"
#include "conference/media/media_stack.h"
#include "conference/media_conference_controller.h"
#include "io/velorin_video_interface.h"
#include "util/server_settings.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace velorin::conference {

conference_service::conference_service()
    : conference_service(
          media::default_media_stack(),
          mardusk::velorin::util::load_server_settings().media_app_id.toStdString()) {}

// Held by shared pointer in each callback, so the lock outlives the service. Checking the context
// and queuing a call happen under one lock, which keeps the destructor from removing the context
// in between.
struct conference_service::join_gate {
    std::mutex lock;
    // Lives on the service's thread; null once the service is gone.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
};

// The stack is copied into m_stack before it is moved into the controller; this relies on m_stack
// being declared first. The gate's context belongs to the constructing thread, which is where
// queued calls will run.
conference_service::conference_service(std::shared_ptr<media::media_stack> stack, std::string appId)
    : m_stack(stack),
      m_gate(std::make_shared<join_gate>()),
      m_renderer(std::make_shared<conference_renderer>()),
      m_controller(
          std::make_shared<media_conference_controller>(std::move(stack), std::move(appId))) {
    m_controller->set_renderer(m_renderer);
}

conference_service::~conference_service() {
    qDebug() << "析构";
    {
        // A readiness reported from now on hands nothing over; one handed over is dropped
        // with the context.
        std::lock_guard<std::mutex> hold(m_gate->lock);
        m_gate->context.reset();
    }
    m_controller.reset();
    m_renderer.reset();
}

void conference_service::join_channel(std::string channel) {
    const unsigned join = ++m_joins;
    // The second of the two to come starts the join: this call when the backend was ready
    // before it returned, the backend's report otherwise.
    const auto decided = std::make_shared<std::atomic<bool>>(false);
    m_stack->whenReady([this, gate = m_gate, decided, join, channel] {
        // exchange returns the former value. If this callback comes first it gets false and leaves
        // the start to join_channel; if it comes second it gets true and queues the start.
        if (!decided->exchange(true)) return;
        std::lock_guard<std::mutex> hold(gate->lock);
        if (gate->context)
            QMetaObject::invokeMethod(
                gate->context.get(), [this, join, channel] { start_join(join, channel); },
                Qt::QueuedConnection);
    });
    if (decided->exchange(true)) start_join(join, channel);
}

void conference_service::start_join(unsigned join, const std::string& channel) {
    // For example, join 1 waits for the backend and a leave raises the counter to 2: when join 1
    // finally arrives, 1 differs from 2 and it is dropped.
    if (join != m_joins) return;
    m_controller->join_channel(channel);
    // Known before the video button is first clicked.
    search_cameras();
}

void conference_service::leave_channel() {
    // Makes a join that still waits stale, so it cannot enter the channel after this leave.
    ++m_joins;
    VLIO::VelorinVideoInterface::stopLiveVideo(m_controller->get_local_account());
    m_controller->leave_channel();
}

int conference_service::mute_local_audio() {
    return m_controller->mute_local_audio();
}

int conference_service::unmute_local_audio() {
    return m_controller->unmute_local_audio();
}

std::vector<live_source> conference_service::get_camera_list() {
    // The result of this search arrives through the event loop, so the list returned below is
    // still the previous one, and empty until a first search has finished.
    search_cameras();
    return m_cameras;
}

void conference_service::search_cameras() {
    // Requests made during a search collapse into one flag: three calls while one runs lead to a
    // single further search.
    if (m_searching) {
        m_searchAgain = true;
        return;
    }
    m_searching = true;
    // Detached: a search that hangs in the backend must not hold the service's end either.
    std::thread([this, search = m_controller->camera_search(), gate = m_gate] {
        // Runs before the lock is taken: the destructor needs the same lock and would otherwise
        // wait for a slow search. The thread uses its own copies of the search and the gate, and
        // the service itself is touched only in the queued call.
        auto cameras = search();
        std::lock_guard<std::mutex> hold(gate->lock);
        if (gate->context)
            QMetaObject::invokeMethod(
                gate->context.get(),
                [this, cameras = std::move(cameras)] { found_cameras(cameras); },
                Qt::QueuedConnection);
    }).detach();
}

void conference_service::found_cameras(std::vector<live_source> cameras) {
    m_cameras = std::move(cameras);
    // Must be cleared before the next line, or search_cameras would only set the flag again and no
    // search would start.
    m_searching = false;
    if (std::exchange(m_searchAgain, false)) search_cameras();
}

// With three cameras found the count is 5, with none it is 2. Each call also starts a camera
// search, or asks for another if one is running.
int conference_service::get_video_source_count() {
    // The picker offers the whole screen and one window besides the cameras.
    return static_cast<int>(get_camera_list().size()) + 2;
}

live_source conference_service::get_video_source() {
    return m_controller->get_video_source();
}

bool conference_service::has_video_source() {
    return get_video_source().type != live_source::kNone;
}

void conference_service::source_changed(live_source source) {
    m_controller->open_video_source(std::move(source));
}

void conference_service::close_video_source() {
    m_controller->close_video_source();
}

bool conference_service::has_microphone() const {
    return m_controller->has_microphone();
}

void conference_service::set_microphone_listener(std::function<void(bool)> listener) {
    m_controller->set_microphone_listener(std::move(listener));
}

bool conference_service::wait_for_replies(std::chrono::milliseconds longest) {
    return m_controller->wait_for_replies(longest);
}

std::string conference_service::get_local_uid() {
    return m_controller->get_local_uid();
}

std::string conference_service::get_local_account() {
    return m_controller->get_local_account();
}

std::vector<std::string> conference_service::get_device_list() {
    return m_controller->get_device_list();
}

}  // namespace velorin::conference
