#include "render/scene/base_scene.h"

#include "core/hub/channel_board.h"
#include "core/point.h"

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

}  // namespace VLRender::Scene
