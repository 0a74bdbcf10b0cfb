/*
 * Keeps a rectangle on the board marking the area an assistant screen shows, and derives the
 * transform that maps this area to that screen. The rectangle's size lives in the model's bounds
 * and its place in the model's transform, so a resize leaves the place alone; getZoomRect joins
 * the two for stepping, dragging and mapping. The board rectangle and the scene have to be set
 * first: one limits the moves, the other supplies the camera.
 */
#include "render/view/scene_zoom_view.h"

#include "core/hub/channel_board.h"
#include "render/color.h"
#include "render/element_kind.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/single_touch_info.h"
#include "render/model_layer.h"
#include "render/scene/assistant_screen.h"
#include "render/scene/base_scene.h"
#include "render/zoom_rect_model.h"

#include <algorithm>
#include <cmath>

namespace VLRender::View {

namespace {

constexpr int kEditModeZoom = 3;
constexpr int kGestureSingleTouch = 1;

}  // namespace

SceneZoomView::SceneZoomView(std::shared_ptr<Context> context) : BaseView(context) {
    registerGesture(kEditModeZoom, kGestureSingleTouch);
    m_zoomRect = std::dynamic_pointer_cast<ZoomRectModel>(
        getModelLayer()->createElement(static_cast<int>(ElementKind::ZoomRect), context));
    if (!m_zoomRect) return;
    sizeRect();
    getModelLayer()->addElement(m_zoomRect);
}

void SceneZoomView::sizeRect() {
    if (!m_zoomRect) return;
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    // Dividing by the scale shrinks the rectangle as the zoom grows: an assistant screen 1920 wide
    // at scale 2 gives 960. Without an assistant screen the old bounds stay.
    if (const auto assistant = board->getAssistantScreen()) {
        const float scale = board->getZoomScale();
        m_zoomRect->setBounds(VLCore::Rect(0.0f, 0.0f,
                                           static_cast<float>(assistant->getWidth()) / scale,
                                           static_cast<float>(assistant->getHeight()) / scale));
    }
    const auto [width, height] = board->getBoardSize();
    m_zoomRect->setSize(width, height);
    // Black at half opacity.
    m_zoomRect->setColor(Color(0, 0, 0, 127));
}

void SceneZoomView::reset(float) {
    // The board stored the scale before it called: it is read from there.
    sizeRect();
    invalidate(true);
}

VLCore::Rect SceneZoomView::getZoomRect() const {
    return m_zoomRect ? m_zoomRect->getBounds().transformed(m_zoomRect->getRectTransform())
                      : VLCore::Rect();
}

// Callers check m_zoomRect first; it is used here unchecked.
void SceneZoomView::moveBy(double dx, double dy) {
    VLCore::Matrix4 moved = m_zoomRect->getRectTransform();
    moved.translate(static_cast<float>(dx), static_cast<float>(dy));
    m_zoomRect->setTransform(moved);
}

void SceneZoomView::moveForward() {
    if (!m_zoomRect) return;
    const VLCore::Rect r = getZoomRect();
    const VLCore::Rect& b = m_boardRect;
    // On a board 1000 wide a rectangle of 400 by 200 has steps of 360 and 280: from x = 0 it goes
    // to 360, then by the remaining 240 to 600, then back to x = 0 and 280 down. It stays put when
    // the next row would not fit whole.
    const double column = kColumnStep * r.width();
    const double row = kRowStep * r.height();
    if (b.right() > r.right() + column)
        moveBy(column, 0.0);
    else if (b.right() > r.right())
        moveBy(b.right() - r.right(), 0.0);
    else if (b.bottom() >= r.bottom() + row)
        moveBy(-r.left(), row);
    invalidate(true);
}

void SceneZoomView::moveBackward() {
    if (!m_zoomRect) return;
    const VLCore::Rect r = getZoomRect();
    const VLCore::Rect& b = m_boardRect;
    // The row above is entered from the left edge, so b.right() - r.width() is the whole way to
    // its right end on a board that starts at x = 0.
    const double column = kColumnStep * r.width();
    const double row = kRowStep * r.height();
    if (r.left() - column >= b.left())
        moveBy(-column, 0.0);
    else if (r.left() > b.left())
        moveBy(-r.left(), 0.0);
    else if (r.top() - row >= b.top())
        moveBy(b.right() - r.width(), -row);
    else if (r.top() > b.top())
        moveBy(-r.left(), -r.top());
    invalidate(true);
}

void SceneZoomView::moveToNextLine() {
    if (!m_zoomRect) return;
    const VLCore::Rect r = getZoomRect();
    const double row = kRowStep * r.height();
    if (m_boardRect.bottom() >= r.bottom() + row) moveBy(-r.left(), row);
    invalidate(true);
}

Transform& SceneZoomView::getZoomTransform(const int viewport[2]) {
    const VLCore::Rect r = getZoomRect();
    m_zoomTransform.setIdentity();
    // The identity is the answer when a divisor below would be zero or there is no scene to read.
    if (!m_scene || r.width() <= 0.0f || viewport[1] <= 0) return m_zoomTransform;
    // The scene camera's vertical projection offset: 1 while it is not scrolled.
    const float offsetY = std::fabs(m_scene->getCamera().getProjection().getMatrix()[13]);
    // A viewport of 1920 by 1080 over a rectangle 480 wide gives sx = 4; a board 1080 high then
    // gives sy = 4 too.
    const float sx = static_cast<float>(viewport[0]) / r.width();
    const float sy = m_boardRect.height() * sx / static_cast<float>(viewport[1]);
    m_zoomTransform.translate(-r.left(), -r.top() - offsetY);
    m_zoomTransform.scale(sx, sy);
    return m_zoomTransform;
}

void SceneZoomView::onSingleTouch(Gesture::SingleTouchInfo& info) {
    const float pointX = info.point.getX();
    const float pointY = info.point.getY();
    if (info.state == kBegin) {
        m_lastTouchY = pointY;
        invalidate(true);
        return;
    }
    if (info.state != kMove || !m_zoomRect) return;
    const VLCore::Rect r = getZoomRect();
    const VLCore::Rect& b = m_boardRect;
    const auto board = VLCore::getChannelBoard();
    const float margin = board ? board->getScrollMargin() : 0.0f;
    float x = pointX - r.width() * 0.5f;
    float y = pointY - r.height() * 0.5f;
    if (margin > 0.0f && m_scene) {
        Camera& camera = m_scene->getCamera();
        // The camera's current vertical scroll in board units.
        auto scroll =
            static_cast<float>((static_cast<double>(camera.getProjection().getMatrix()[13]) - 1.0) *
                               camera.getHeight() * 0.5);
        const float delta = pointY - m_lastTouchY;
        // The scroll grows while the finger moves down with the rectangle in the bottom band, and
        // stops at the margin: with a margin of 100, 96 becomes 100, not 104.
        if (delta > 0.0f && r.bottom() >= b.bottom() - margin && margin > std::fabs(scroll))
            scroll = std::fabs(scroll) + kScrollStep > margin ? margin : scroll + kScrollStep;
        if (delta < 0.0f && std::fabs(scroll) > r.top())
            scroll = std::max(0.0f, scroll - kScrollStep);
        m_lastTouchY = pointY;
        camera.setScrollY(scroll);
        y = pointY + scroll - r.height() * 0.5f;
    }
    // The far edge is applied last, so it wins if the rectangle is larger than the board;
    // std::clamp would be undefined with such crossed limits.
    x = std::min(std::max(b.left(), x), b.right() - r.width());
    y = std::min(std::max(b.top(), y), b.bottom() - r.height());
    invalidate(true);
    // Starts from the identity because x and y are a place on the board, not a step from the last
    // one.
    VLCore::Matrix4 placed;
    placed.translate(x, y);
    m_zoomRect->setTransform(placed);
}

}  // namespace VLRender::View
