/*
 * Draws another scene's root view through that scene's zoom rectangle and sends touches to the
 * same root view. Each frame render stores the zoom in the camera's view matrix, and mapFromScreen
 * inverts that matrix, so input follows the zoom last drawn.
 */
#include "render/scene/zoom_scene.h"

#include "core/hub/channel_board.h"
#include "core/point.h"
#include "render/scene/main_screen.h"
#include "render/view/scene_zoom_view.h"

namespace VLRender::Scene {

ZoomScene::ZoomScene() : BaseScene(kZoomScene) {
    layout();
}

void ZoomScene::layout() {
    const auto [width, height] = getBoardSize();
    m_camera.setViewport(width, height);
}

void ZoomScene::setViewportSize(int width, int height) {
    m_viewportSize[0] = width;
    m_viewportSize[1] = height;
}

void ZoomScene::render(const Transform& parent) {
    // Once taken, the source is kept when the main screen changes scenes; setting it to null makes
    // the next frame take the current one.
    if (!m_sourceScene) {
        const auto board = VLCore::getChannelBoard();
        if (const auto main = board ? board->getMainScreen() : nullptr)
            m_sourceScene = main->getCurrentScene();
        return;
    }
    const auto root = m_sourceScene->getRootView();
    const auto zoom = m_sourceScene->getZoomView();
    if (!root || !zoom) return;
    m_camera.setViewMatrix(zoom->getZoomTransform(m_viewportSize).getMatrix());
    root->render(parent);
}

// Asks the root view directly, because a PageScene's own hitTest would answer with the zoom
// rectangle while it is shown.
std::shared_ptr<View::BaseView> ZoomScene::hitTest(const VLCore::Point& point, int gestureKind,
                                                   int editMode) {
    const auto root = getRootView();
    return root ? root->hitTest(point, gestureKind, editMode) : nullptr;
}

std::shared_ptr<View::BaseView> ZoomScene::getRootView() {
    return m_sourceScene ? m_sourceScene->getRootView() : nullptr;
}

void ZoomScene::mapFromScreen(VLCore::Point& point) const {
    // The incoming point is scaled by the camera's size: x = 0.5 with a width of 1920 becomes 960.
    const float x = point.getX() * static_cast<float>(m_camera.getWidth());
    const float y = point.getY() * static_cast<float>(m_camera.getHeight());
    VLCore::Matrix4 inverseView = m_camera.getViewMatrix().getMatrix();
    inverseView.invert();
    float viewX = 0.0f, viewY = 0.0f;
    inverseView.map(x, y, viewX, viewY);
    // A board-sized projection is below the inversion's determinant limit (see BaseScene).
    VLCore::Matrix4 inverseProjection = m_camera.getProjection().getMatrix();
    inverseProjection.invert();
    float mappedX = 0.0f, mappedY = 0.0f;
    inverseProjection.map(viewX, viewY, mappedX, mappedY);
    point.setX(mappedX);
    point.setY(mappedY);
}

}  // namespace VLRender::Scene
