#include "render/scene/conference_screen.h"

#include "render/context.h"
#include "render/render_service.h"
#include "render/scene/video_list_scene.h"

namespace VLRender {

namespace {

// A light grey behind the videos.
constexpr float kClearColor[4] = {235.0f / 255.0f, 235.0f / 255.0f, 235.0f / 255.0f, 1.0f};

}  // namespace

ConferenceScreen::ConferenceScreen(int mode, std::string name)
    : BaseScreen(mode, std::move(name)) {}

bool ConferenceScreen::render() {
    const auto context = getContext();
    const auto service = context ? context->getRenderService() : nullptr;
    if (!service) return false;
    clearSurface();
    service->setViewport(0, 0, getWidth(), getHeight());
    const auto scene = getVideoListScene();
    if (!scene) return true;
    getRenderParameters().setCamera(&scene->getCamera());
    Transform root;
    root.setParameters(&getRenderParameters());
    scene->render(root);
    return true;
}

bool ConferenceScreen::resize(int width, int height) {
    if (!BaseScreen::resize(width, height)) return false;
    auto scene = std::make_shared<Scene::VideoListScene>();
    scene->setContext(getContext());
    scene->getCamera().setViewport(width, height);
    scene->initialize();
    {
        std::lock_guard<std::mutex> guard(m_sceneMutex);
        m_scene = std::move(scene);
    }
    setClearColor(kClearColor);
    return true;
}

std::shared_ptr<Scene::BaseScene> ConferenceScreen::getCurrentScene() {
    return getVideoListScene();
}

std::shared_ptr<Scene::VideoListScene> ConferenceScreen::getVideoListScene() const {
    std::lock_guard<std::mutex> guard(m_sceneMutex);
    return m_scene;
}

}  // namespace VLRender
