/*
 * Takes decoded pictures along two paths: push_frame sends them to the board's video hub, while
 * on_frame puts them into a user's tile on the conference screen. init_gl prepares the context and
 * screen and opens the second path by setting the state to running; stop closes it. The screen
 * pointer is shared between threads, so the methods fetch it through screen().
 */
#include "conference/conference_renderer.h"

#include "core/hub/channel_board.h"
#include "core/hub/video_hub.h"
#include "io/velorin_service.h"
#include "io/velorin_video_interface.h"
#include "render/context.h"
#include "render/media/frame_data.h"
#include "render/media/video_source.h"
#include "render/render_service.h"
#include "render/scene/conference_screen.h"
#include "render/scene/video_list_scene.h"
#include "render/view/avatar_video_view.h"
#include "render/view/video_list_view.h"

namespace velorin::conference {

namespace {

// The conference screen's mode and name in the render core.
constexpr int kScreenMode = 0;
constexpr const char* kScreenName = "video";

}  // namespace

conference_renderer::~conference_renderer() = default;

bool conference_renderer::push_frame(const std::string& view,
                                     const VLRender::Media::FrameData& frame) {
    const auto board = VLIO::VelorinService::instance().getChannelBoard();
    // Without a channel board the picture is dropped and the result is false.
    return board && board->getVideoHub()->pushFrame(view, frame);
}

bool conference_renderer::init_gl(int glType, int width, int height) {
    m_context = std::make_shared<VLRender::Context>();
    // A failure returns before a screen is made or the state changes.
    if (!m_context->init(glType)) return false;
    if (m_context->start()) m_context->getRenderService()->init();
    create_screen(width, height);
    // Set last, so that on_frame lets pictures in only once the screen exists.
    m_state = running;
    return true;
}

bool conference_renderer::create_screen(int width, int height) {
    // Configured completely before it is published under the lock, so another thread never gets a
    // screen without its context or size.
    auto made = std::make_shared<VLRender::ConferenceScreen>(kScreenMode, kScreenName);
    made->setContext(m_context);
    made->resize(width, height);
    std::lock_guard<std::mutex> hold(m_screenLock);
    m_screen = std::move(made);
    return true;
}

std::shared_ptr<VLRender::ConferenceScreen> conference_renderer::screen() const {
    // Returns a copy of the shared pointer: a caller's screen stays alive even if create_screen
    // replaces it meanwhile, and the lock is not held while drawing.
    std::lock_guard<std::mutex> hold(m_screenLock);
    return m_screen;
}

bool conference_renderer::has_screen() const {
    return screen() != nullptr;
}

std::shared_ptr<VLRender::Scene::VideoListScene> conference_renderer::get_video_list_scene() const {
    const auto current = screen();
    return current ? current->getVideoListScene() : nullptr;
}

void conference_renderer::render() {
    if (const auto current = screen()) current->render();
}

void conference_renderer::click(int x, int y) {
    if (const auto scene = get_video_list_scene()) scene->getVideoListView()->selectVideoAt(x, y);
}

void conference_renderer::set_running() {
    m_state = running;
}

void conference_renderer::stop() {
    // The state changes before the frames are released, so a picture that arrives afterwards is
    // refused instead of filling a tile again.
    m_state = stopped;
    clear();
}

void conference_renderer::clear() {
    if (const auto scene = get_video_list_scene()) scene->getVideoListView()->releaseAllFrames();
}

void conference_renderer::on_frame(const std::string& user,
                                   const VLRender::Media::FrameData& frame) {
    if (m_state != running) return;
    const auto scene = get_video_list_scene();
    if (!scene) return;
    // A user with a tile is served here and gets no board widget.
    if (const auto tile = scene->findVideo(user)) {
        tile->getVideoSource()->pushFrame(frame);
        return;
    }
    // The widget is requested at the picture's own size; this picture itself is not passed on.
    VLIO::VelorinVideoInterface::insertVideoWidget("", user.c_str(), frame.width, frame.height, 0,
                                                   0, frame.width, frame.height);
}

}  // namespace velorin::conference
