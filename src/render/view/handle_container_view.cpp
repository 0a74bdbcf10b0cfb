/*
 * Tracks one selected view and keeps a handle bar, a rectangle and an optional pop-up placed
 * around it. Selecting creates the handle views when they are missing and binds them to the new
 * target; each draw then recomputes their bounds from the target's current transform before the
 * base class draws. One non-recursive mutex guards the selection, the handle views, the pop-up and
 * both flags, so code that already holds it must read the fields directly and not call the locking
 * getters.
 */
#include "render/view/handle_container_view.h"

#include "core/hub/channel_board.h"
#include "core/matrix4.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/rectangle_handle_view.h"
#include "render/view/second_handle_view.h"
#include "render/view/single_page_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_handle_view.h"
#include "render/view/widget_view.h"

#include <algorithm>

namespace VLRender::View {

HandleContainerView::HandleContainerView(std::shared_ptr<Context> context)
    : BaseView(std::move(context)) {
    m_touchEnabled = true;
}

HandleContainerView::~HandleContainerView() = default;

// Any missing link, from the board down to the page view, gives an empty pointer, so callers have
// to test the result.
std::shared_ptr<HandleContainerView> HandleContainerView::ofCurrentPage() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getPageScene() : nullptr;
    const auto page = scene ? scene->getPageView() : nullptr;
    return page ? page->getHandleContainerView() : nullptr;
}

void HandleContainerView::select(std::shared_ptr<BaseView> view) {
    {
        std::lock_guard<std::mutex> guard(m_selectionMutex);
        // Both refusals come before anything is written, so the earlier selection stays together
        // with the handle views bound to it.
        if (m_textViewsOnly && !std::dynamic_pointer_cast<TextView>(view)) return;
        const auto widget = std::dynamic_pointer_cast<WidgetView>(view);
        if (widget && !widget->areHandlesEnabled()) return;
        m_selected = view;
        // The two handle views are reused from one selection to the next and are made again only
        // after clearSelection dropped them. Both exist whenever m_selected is set, and
        // layoutHandles relies on that when it uses them unchecked.
        if (!m_handleView) {
            m_handleView = std::make_shared<WidgetHandleView>(m_context);
            addSubview(m_handleView);
        }
        if (!m_rectangleView) {
            m_rectangleView = std::make_shared<RectangleHandleView>(m_context);
            addSubview(m_rectangleView);
        }
        m_handleView->bindTarget(view);
        m_rectangleView->bindTarget(view);
        // Set on every selection because the rectangle is reused: hidden for a page view, it would
        // otherwise stay hidden for the widget selected next.
        m_rectangleView->setVisible(!std::dynamic_pointer_cast<SinglePageView>(view));
    }
    invalidate(true);
}

void HandleContainerView::clearSelection() {
    std::shared_ptr<WidgetHandleView> bar;
    std::shared_ptr<RectangleHandleView> rectangle;
    {
        std::lock_guard<std::mutex> guard(m_selectionMutex);
        m_selected.reset();
        // Moving the pointers out under the lock empties the fields along with the selection, so a
        // draw on another thread finds either all of them or none.
        bar = std::move(m_handleView);
        rectangle = std::move(m_rectangleView);
    }
    // Taken out of the subview list at once rather than at the next frame: left there, they
    // would keep a selected page view (which holds this container) alive without frames.
    // Removing asks for a frame, so it happens outside the lock.
    if (bar) removeSubview(bar);
    if (rectangle) removeSubview(rectangle);
}

void HandleContainerView::showPopup() {
    openPopup(false, VLCore::Point());
}

void HandleContainerView::showPopupAt(const VLCore::Point& point) {
    openPopup(true, point);
}

void HandleContainerView::openPopup(bool anchored, const VLCore::Point& anchor) {
    // getSelectedView and hidePopup each take the mutex themselves, so it cannot be held yet. The
    // selection may be cleared between these calls and the lock below, which is why it is tested a
    // second time.
    if (!getSelectedView()) return;
    hidePopup();
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    if (!m_selected) return;
    // The flag is set before the cast, so for a selection that is not a widget view isPopupShown
    // returns true while getPopupView returns null.
    m_popupShown = true;
    const auto widget = std::dynamic_pointer_cast<WidgetView>(m_selected);
    if (!widget) return;
    m_popup = std::make_shared<SecondHandleView>(m_context, widget->getWidgetKind());
    if (anchored) {
        m_popup->setBounds(VLCore::Rect(anchor.getX(), anchor.getY(), kPopupWidth, kPopupHeight));
    } else {
        const VLCore::Rect bar = m_handleView ? m_handleView->getBounds() : VLCore::Rect();
        // Starts at the right edge of the bar as last laid out; the next draw moves it along with
        // the bar.
        m_popup->setBounds(VLCore::Rect(bar.x() + bar.width(), bar.y(), kPopupWidth, kPopupHeight));
    }
    m_popup->setAnchor(anchor);
    m_popup->setAnchored(anchored);
    // Comes after setBounds, since the row of buttons replaces the opening height; layoutHandles
    // then keeps that height.
    m_popup->buildButtons(m_selected);
    addSubview(m_popup);
}

void HandleContainerView::hidePopup() {
    std::shared_ptr<SecondHandleView> popup;
    {
        std::lock_guard<std::mutex> guard(m_selectionMutex);
        m_popupShown = false;
        popup = std::move(m_popup);
    }
    if (popup) popup->remove();
}

bool HandleContainerView::isPopupShown() const {
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    return m_popupShown;
}

void HandleContainerView::setTextViewsOnly(bool textViewsOnly) {
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    m_textViewsOnly = textViewsOnly;
}

bool HandleContainerView::isTextViewsOnly() const {
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    return m_textViewsOnly;
}

std::shared_ptr<BaseView> HandleContainerView::getSelectedView() const {
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    return m_selected;
}

std::shared_ptr<WidgetHandleView> HandleContainerView::getWidgetHandleView() const {
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    return m_handleView;
}

std::shared_ptr<RectangleHandleView> HandleContainerView::getRectangleHandleView() const {
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    return m_rectangleView;
}

std::shared_ptr<SecondHandleView> HandleContainerView::getPopupView() const {
    std::lock_guard<std::mutex> guard(m_selectionMutex);
    return m_popup;
}

void HandleContainerView::draw(const Transform& world) {
    {
        std::lock_guard<std::mutex> guard(m_selectionMutex);
        // Only the layout runs under the lock. It is released before the base class draws, so
        // subviews can call the locking getters from their own drawing.
        if (m_selected) layoutHandles();
    }
    BaseView::draw(world);
}

// The caller must hold m_selectionMutex and have checked that m_selected is set.
void HandleContainerView::layoutHandles() {
    // The axis-aligned box of the selection's four corners as the board shows them, whatever
    // its scale or rotation.
    const VLCore::Rect b = m_selected->getBounds();
    const VLCore::Matrix4 m = m_selected->getLocalTransform().getMatrix();
    const float cornersX[4] = {b.x(), b.x() + b.width(), b.x(), b.x() + b.width()};
    const float cornersY[4] = {b.y(), b.y(), b.y() + b.height(), b.y() + b.height()};
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (int i = 0; i < 4; ++i) {
        float x = 0.0f, y = 0.0f;
        m.map(cornersX[i], cornersY[i], x, y);
        // The first corner seeds the extremes. Starting from the zeros would stretch the box to
        // the origin: corners between x = 200 and 300 would give a box from 0 to 300.
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    const float boxWidth = maxX - minX;
    // With minY = 100 the bar goes above, at y = 20. With minY = 50 fewer than 80 units are left,
    // so it starts at the lower edge, maxY.
    VLCore::Rect bar(minX, minY >= kBarHeight ? minY - kBarHeight : maxY, boxWidth, kBarHeight);
    // A narrow bar is widened equally on both sides so that it stays centred: a box 200 wide at x
    // = 50 gets a bar at 50 - (300 - 200) * 0.5 = 0, and both centres are at 150.
    if (boxWidth < kMinBarWidth)
        bar = VLCore::Rect(static_cast<float>(minX - (kMinBarWidth - double(boxWidth)) * 0.5),
                           bar.y(), kMinBarWidth, kBarHeight);
    if (std::dynamic_pointer_cast<SinglePageView>(m_selected)) {
        bar = VLCore::Rect(0.0f, kHiddenBarY, kMinBarWidth, kBarHeight);
        m_rectangleView->setBounds(VLCore::Rect());
    } else {
        // Takes x and width from the bar, not from the box, so around a narrow widget the
        // rectangle is as wide as the widened bar; its height is the widget's own.
        m_rectangleView->setBounds(VLCore::Rect(bar.x(), minY, bar.width(), maxY - minY));
    }
    m_handleView->setBounds(bar);

    if (m_popup) {
        // The height belongs to the pop-up's buttons and is carried over; only the position is
        // computed here, from the fixed anchor or from the bar's right edge.
        const float height = m_popup->getBounds().height();
        if (m_popup->isAnchored()) {
            const VLCore::Point anchor = m_popup->getAnchor();
            m_popup->setBounds(VLCore::Rect(anchor.getX(), anchor.getY(), kPopupWidth, height));
        } else {
            m_popup->setBounds(VLCore::Rect(bar.x() + bar.width(), bar.y(), kPopupWidth, height));
        }
    }
}

}  // namespace VLRender::View
