#include "render/scene/base_scene.h"

#include "core/hub/channel_board.h"
#include "core/point.h"
#include "render/view/scene_zoom_view.h"

namespace VLRender::Scene {

void BaseScene::mapFromScreen(VLCore::Point& point) const {
    const float x = point.getX() * static_cast<float>(m_camera.getWidth());
    const float y = point.getY() * static_cast<float>(m_camera.getHeight());
    // A board-sized projection is below the inversion's determinant limit: its inverse is the
    // identity with the translation negated, which leaves board units as they are, shifted by
    // one unit. Peers map their input the same way.
    VLCore::Matrix4 inverse = m_camera.getProjection().getMatrix();
    inverse.invert();
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    inverse.map(x, y, mappedX, mappedY);
    point.setX(mappedX);
    point.setY(mappedY);
}

std::pair<int, int> BaseScene::getBoardSize() const {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getBoardSize()
                 : std::make_pair(VLCore::ChannelBoard::kDefaultBoardWidth,
                                  VLCore::ChannelBoard::kDefaultBoardHeight);
}

void BaseScene::showZoomView() {
    const auto board = VLCore::getChannelBoard();
    if (!board || !board->getAssistantScreen()) return;
    std::lock_guard<std::mutex> guard(m_sceneMutex);
    if (m_zoomView) return;
    const auto [width, height] = getBoardSize();
    m_zoomView = std::make_shared<View::SceneZoomView>(m_context);
    m_zoomView->setBoardRect(
        VLCore::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    m_zoomView->setScene(this);
    m_zoomView->invalidate(true);
}

void BaseScene::hideZoomView() {
    std::lock_guard<std::mutex> guard(m_sceneMutex);
    if (!m_zoomView) return;
    m_zoomView->remove();
    m_zoomTransform = Transform();
}

void BaseScene::renderZoomView(const Transform& parent) {
    if (!m_zoomView) return;
    m_zoomView->render(parent);
    if (m_zoomView->getState() == UIElement::kRemoved) m_zoomView.reset();
}

}  // namespace VLRender::Scene
