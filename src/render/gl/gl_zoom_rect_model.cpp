/*
 * Builds the ring between a covered area and a placed rectangle as one triangle strip. Changes of
 * bounds, placement or size all lead to rebuildRing, which recomputes the whole strip from the
 * current values, so they may come in any order. Drawing only submits the strip held by the model.
 */
#include "render/gl/gl_zoom_rect_model.h"

#include "core/hub/channel_board.h"
#include "render/gl/model/colored_triangle_model.h"

namespace VLRender::GL {

namespace {

std::pair<int, int> boardSize() {
    // Without a channel board the default size keeps the clamping in rebuildRing defined.
    if (const auto board = VLCore::getChannelBoard()) return board->getBoardSize();
    return {VLCore::ChannelBoard::kDefaultBoardWidth, VLCore::ChannelBoard::kDefaultBoardHeight};
}

}  // namespace

GLZoomRectModel::GLZoomRectModel(std::shared_ptr<Context> context)
    : ZoomRectModel(context), m_model(std::make_shared<Model::ColoredTriangleModel>()) {
    m_model->setContext(context);
}

GLZoomRectModel::~GLZoomRectModel() {
    m_model->requestRelease();
}

void GLZoomRectModel::setBounds(const VLCore::Rect& bounds) {
    // The base class goes first because rebuildRing works from the rectangle it holds.
    ZoomRectModel::setBounds(bounds);
    rebuildRing();
}

void GLZoomRectModel::setTransform(const VLCore::Matrix4& matrix) {
    m_rectTransform = matrix;
    rebuildRing();
}

void GLZoomRectModel::draw(const Transform& world) {
    m_model->draw(world.composedWith(getLocalTransform()));
}

void GLZoomRectModel::setColor(const Color& color) {
    m_model->setColor(color);
    ZoomRectModel::setColor(color);
}

bool GLZoomRectModel::setSize(int width, int height) {
    ZoomRectModel::setSize(width, height);
    rebuildRing();
    return true;
}

void GLZoomRectModel::rebuildRing() {
    VLCore::Rect inner = m_bounds.transformed(m_rectTransform);
    const auto [boardWidth, boardHeight] = boardSize();
    // Kept on the board; a rectangle larger than the board ends up at 0 on that axis.
    if (inner.right() > boardWidth) inner.setX(boardWidth - inner.width());
    // The left edge is checked after the right so that it wins. On a board 1920 wide, a rectangle
    // 300 wide at x 1800 moves to 1620; one 2000 wide is first moved to -80, then to 0.
    if (inner.x() < 0) inner.setX(0);
    if (inner.bottom() > boardHeight) inner.setY(boardHeight - inner.height());
    if (inner.y() < 0) inner.setY(0);
    m_innerRect = inner;
    const VLCore::Rect& outer = m_sizeRect;
    // Outer and inner corners alternate around the ring, and the first pair is repeated to close
    // it: ten vertices make eight triangles, two for each side.
    const float strip[20] = {
        outer.left(),   outer.top(),    inner.left(), inner.top(),    outer.right(),
        outer.top(),    inner.right(),  inner.top(),  outer.right(),  outer.bottom(),
        inner.right(),  inner.bottom(), outer.left(), outer.bottom(), inner.left(),
        inner.bottom(), outer.left(),   outer.top(),  inner.left(),   inner.top(),
    };
    m_model->setVertices(strip, 20);
}

}  // namespace VLRender::GL
