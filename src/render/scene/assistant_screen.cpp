/*
 * Draws a zoom scene whose source is the main screen's current scene. createZoomScene() must run
 * first; until then render() only clears the surface and answers false. layout() matches the
 * scene's viewport to the board's width, and render() hands the scene's camera down through the
 * parameters attached to the root transform.
 */
#include "render/scene/assistant_screen.h"

#include "core/hub/channel_board.h"
#include "render/context.h"
#include "render/render_service.h"
#include "render/scene/main_screen.h"
#include "render/scene/zoom_scene.h"

namespace VLRender {

AssistantScreen::AssistantScreen(int mode, std::string name) : BaseScreen(mode, std::move(name)) {}

bool AssistantScreen::render() {
    const auto context = getContext();
    const auto service = context ? context->getRenderService() : nullptr;
    if (!service) return false;
    if (!m_zoomScene) {
        clearSurface();
        return false;
    }
    // In continuous mode a frame that is not admitted returns before the surface is cleared;
    // otherwise every call draws.
    if (!context->isContinuousMode())
        rememberRequestCount();
    else if (!admitFrame())
        return false;
    clearSurface();
    service->setViewport(0, 0, getWidth(), getHeight());
    service->enableBlending();
    getRenderParameters().setCamera(&m_zoomScene->getCamera());
    Transform root;
    root.setParameters(&getRenderParameters());
    m_zoomScene->render(root);
    return true;
}

bool AssistantScreen::resize(int width, int height) {
    BaseScreen::resize(width, height);
    resetRequestCount();
    return true;
}

std::shared_ptr<Scene::BaseScene> AssistantScreen::getCurrentScene() {
    return m_zoomScene;
}

void AssistantScreen::layout() {
    if (!m_zoomScene || getWidth() <= 0) return;
    m_zoomScene->layout();
    const auto boardWidth = static_cast<float>(m_zoomScene->getBoardSize().first);
    // A board 1920 wide on a 960 x 540 screen gives s = 2 and a viewport of 1920 x 1080. The width
    // check above prevents a division by zero.
    const float s = boardWidth / static_cast<float>(getWidth());
    m_zoomScene->setViewportSize(static_cast<int>(static_cast<float>(getWidth()) * s),
                                 static_cast<int>(static_cast<float>(getHeight()) * s));
}

void AssistantScreen::createZoomScene() {
    m_zoomScene = std::make_shared<Scene::ZoomScene>();
    m_zoomScene->setContext(getContext());
    const auto board = VLCore::getChannelBoard();
    // Without a board or main screen the scene is still made, only with no source set.
    if (const auto main = board ? board->getMainScreen() : nullptr)
        m_zoomScene->setSourceScene(main->getCurrentScene());
    layout();
}

}  // namespace VLRender
