/*
 * Lays one widget view out in a container of its own and turns zoom and pan input into the matrix
 * it is drawn with. showWidgetView takes the view in, fits it, then adds the text views;
 * giveBackWidgetView undoes the margin shift and starts the glide back. Zoom gestures, Ctrl-drags
 * and the snaps at the ends of the range meet in onGesture, which rebuilds the matrix from fit
 * scale, level and pan, while a wheel step inside the range multiplies the matrix in force. Page
 * turns reach the text views through showPageTextViews.
 */
#include "render/view/widget_container_view.h"

#include "core/datamodel/base_widget.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/board_style.h"
#include "render/animation/animation_factory.h"
#include "render/color.h"
#include "render/gesture/gesture.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/manipulation_info.h"
#include "render/gesture/zoom_gesture_model.h"
#include "render/view/button_background_view.h"
#include "render/view/handle_container_view.h"
#include "render/view/markable_view.h"
#include "render/view/office_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_view.h"

#include <cmath>

namespace VLRender::View {
namespace {

constexpr int kDragBegin = 0;
constexpr int kDragMove = 1;
constexpr int kDragEnd = 2;
constexpr int kDragCancel = 3;
// Below level 1 and above level 5 the wheel and the buttons hand these to the gesture step,
// which then clamps the level to the nearer end.
constexpr float kSnapToFit = 0.1f;
constexpr float kSnapToMax = 6.0f;

// The grey ground around the widget.
const Color kGround(209, 209, 209, 255);

std::shared_ptr<VLCore::DataModel::TextWidget> asText(
    const std::shared_ptr<VLCore::DataModel::BaseWidget>& widget) {
    return std::dynamic_pointer_cast<VLCore::DataModel::TextWidget>(widget);
}

// Keeps the content's edge between minPan and 0 when it is larger than the container, and the
// content centred when it is narrower.
float clampPan(float pan, float offset, float minPan) {
    // pan + offset is where the content's edge lies in the container. With a container of 1000 and
    // content of 1500, offset is -250 and minPan -500: a pan of 300 would put the edge at 50 and
    // comes back as 250 (edge 0); a pan of -300 would put it at -550 and comes back as -250 (edge
    // -500).
    if (offset > 0.0f) return 0.0f;
    if (minPan > pan + offset) return minPan - offset;
    if (pan + offset > 0.0f) return -offset;
    return pan;
}

}  // namespace

WidgetContainerView::WidgetContainerView(std::shared_ptr<Context> context)
    : BaseView(std::move(context)) {
    m_touchEnabled = true;
    setBackgroundColor(kGround);
    // hitTest goes by these registrations: a gesture kind left out for a mode, such as the
    // manipulation in kEditWidgetScene, falls to whatever view lies under the point.
    registerGesture(VLCore::kEditInk, kGestureManipulation);
    registerGesture(VLCore::kEditEraser, kGestureManipulation);
    for (int mode : {VLCore::kEditInk, VLCore::kEditEraser, VLCore::kEditWidgetScene})
        registerGesture(mode, kGestureHoverWheel);
    for (int mode : {VLCore::kEditInk, VLCore::kEditEraser, VLCore::kEditWidgetScene})
        registerGesture(mode, kGestureCtrlDrag);
}

WidgetContainerView::~WidgetContainerView() = default;

void WidgetContainerView::setBounds(const VLCore::Rect& bounds) {
    BaseView::setBounds(bounds);
    // Before showWidgetView there is nothing to fit, and after giveBackWidgetView a new fit would
    // replace the glide home; m_closing is not cleared again.
    if (m_shown && !m_closing) fitWidgetView();
}

std::shared_ptr<BaseView> WidgetContainerView::hitTest(const VLCore::Point& point, int gestureKind,
                                                       int editMode) {
    if (!m_touchEnabled) return nullptr;
    auto hit = BaseView::hitTest(point, gestureKind, editMode);
    // The order decides who gets a touch: a text view wins even for gestures the container
    // registered, and for those the container wins over the widget view and the buttons.
    if (std::dynamic_pointer_cast<TextView>(hit)) return hit;
    if (isGestureRegistered(editMode, gestureKind)) return sharedView();
    return hit;
}

bool WidgetContainerView::setWidgetView(std::shared_ptr<WidgetView> view) {
    if (!view) return false;
    // Atomic because another thread may call getWidgetView meanwhile; the member is touched only
    // through this store and that load.
    std::atomic_store(&m_widgetView, view);
    VLCore::Rect bounds = view->getBounds();
    bounds.setY(0.0f);
    view->setBounds(bounds);
    // Kept so that giveBackWidgetView moves the same layer back, even if the view has another one
    // by then.
    m_shiftedAnnotations = view->getMarkableView();
    shiftAnnotations(-WidgetView::kTopMargin);
    addSubview(view);
    view->setMenuEnabled(true);
    return true;
}

bool WidgetContainerView::showWidgetView(std::shared_ptr<WidgetView> view) {
    if (!setWidgetView(std::move(view))) return false;
    fitWidgetView();
    m_shown = true;
    addChildTextViews();
    return true;
}

std::shared_ptr<WidgetView> WidgetContainerView::getWidgetView() const {
    return std::atomic_load(&m_widgetView);
}

void WidgetContainerView::shiftAnnotations(float dy) {
    // A document whose first page is not rendered yet has no annotation layer to move.
    if (!m_shiftedAnnotations) return;
    VLCore::Matrix4 moved = m_shiftedAnnotations->getLocalTransform().getMatrix();
    moved.translate(0.0f, dy, 0.0f);
    m_shiftedAnnotations->setTransform(moved);
}

void WidgetContainerView::fitWidgetView() {
    const auto view = getWidgetView();
    if (!view) return;
    const float w = view->getBounds().width();
    const float h = view->getBounds().height();
    const float cw = m_bounds.width();
    const float ch = m_bounds.height();
    // The negated form also turns away NaN sizes; a zero width or height would be divided by
    // below.
    if (!(w > 0.0f && h > 0.0f && cw > 0.0f && ch > 0.0f)) return;
    // The smaller ratio lets both sides fit. An 800 x 600 widget in a 1920 x 1080 container gives
    // 2.4 and 1.8, so the scale is 1.8, the content 1440 x 1080 and the offsets 240 and 0.
    m_fitScale = std::fminf(cw / w, ch / h);
    m_contentWidth = w * m_fitScale;
    m_contentHeight = h * m_fitScale;
    m_offsetX = (cw - m_contentWidth) * 0.5f;
    m_offsetY = (ch - m_contentHeight) * 0.5f;

    VLCore::Matrix4 target;
    // The scale comes before the translation because the offsets are already in container units
    // and must not be scaled again.
    target.scale(m_fitScale);
    target.translate(m_offsetX, m_offsetY, 0.0f);
    const VLCore::Matrix4 from = view->getDrawnTransform().getMatrix();
    view->startAnimation(Animation::AnimationFactory::instance().createMatrixAnimation(
                             from, target, kGlideMilliseconds),
                         1, false);

    // The bar of an earlier fit would stay drawn at its old place.
    if (m_buttonBar) removeSubview(m_buttonBar);
    m_buttonBar = std::make_shared<ButtonBackgroundView>(m_context, this);
    m_buttonBar->setBounds(VLCore::Rect(cw - kBarRightInset, ch - kBarBottomInset,
                                        ButtonBackgroundView::kWidth,
                                        ButtonBackgroundView::kHeight));
    addSubview(m_buttonBar);

    if (const auto office = std::dynamic_pointer_cast<OfficeView>(view))
        office->renderPageAtSize(m_contentWidth, m_contentHeight);
    invalidate(true);
}

void WidgetContainerView::giveBackWidgetView() {
    // Set before the test for a view, so setBounds stops fitting in either case.
    m_closing = true;
    const auto view = getWidgetView();
    if (!view) return;
    storeTextPlaces(false);
    VLCore::Rect bounds = view->getBounds();
    bounds.setY(WidgetView::kTopMargin);
    view->setBounds(bounds);
    shiftAnnotations(WidgetView::kTopMargin);
    // The reset at the end leaves the view drawn by its local transform, its place on the page.
    view->startAnimation(Animation::AnimationFactory::instance().createMatrixAnimation(
                             view->getAnimationTransform().getMatrix(),
                             view->getLocalTransform().getMatrix(), kGlideMilliseconds),
                         1, true);
    releasePageSelection();
    if (const auto office = std::dynamic_pointer_cast<OfficeView>(view))
        office->renderCurrentPage();
    view->invalidate(true);
}

void WidgetContainerView::releasePageSelection() {
    const auto handles = HandleContainerView::ofCurrentPage();
    if (!handles) return;
    handles->clearSelection();
    if (handles->isPopupShown()) handles->hidePopup();
}

void WidgetContainerView::storeTextPlaces(bool removeViews) {
    // A removed view stays in the subview list until the next frame, so remove() does not change
    // the list under this loop.
    for (const auto& subview : getSubviews()) {
        const auto text = std::dynamic_pointer_cast<TextView>(subview);
        if (!text) continue;
        if (const auto widget = text->getWidget())
            widget->assignTransform(text->getLocalTransform().getMatrix());
        if (removeViews) text->remove();
    }
}

bool WidgetContainerView::addTextView(std::shared_ptr<VLCore::DataModel::TextWidget> text) {
    if (!text) return true;
    auto view = std::make_shared<TextView>(m_context);
    if (view->bindWidget(std::move(text))) addSubview(view);
    return true;
}

std::shared_ptr<TextView> WidgetContainerView::findTextView(const VLCore::Guid& id) {
    // A view that left with a page switch stays a subview until the next frame.
    for (const auto& subview : getSubviews()) {
        auto text = std::dynamic_pointer_cast<TextView>(subview);
        if (text && text->getId() == id && text->getState() != kRemoved) return text;
    }
    return nullptr;
}

void WidgetContainerView::addChildTextViews() {
    const auto view = getWidgetView();
    const auto widget = view ? view->getWidget() : nullptr;
    if (!widget) return;
    const auto annotations = view->getMarkableView();
    const int page = annotations ? annotations->getPageNumber() : 0;
    for (const auto& child : widget->getChildren()) {
        const auto text = asText(child);
        if (text && (page == 0 || text->getCurrentPageNumber() == page)) addTextView(text);
    }
}

void WidgetContainerView::draw(const Transform& world) {
    // The request is taken and cleared before it runs, so it runs once and the field is free for
    // one that arrives while this frame draws. The switch comes before BaseView::draw, while the
    // subviews may still change.
    const int page = m_pendingTextPage;
    m_pendingTextPage = kNoPendingPage;
    if (page != kNoPendingPage) showPageTextViews(page);
    BaseView::draw(world);
}

void WidgetContainerView::drawOverlay(const Transform& world) {
    // Only while this flag is up does showPageTextViews put a switch off; otherwise the switch
    // runs at once.
    m_drawingSubviews = true;
    BaseView::drawOverlay(world);
    m_drawingSubviews = false;
}

void WidgetContainerView::showPageTextViews(int page) {
    const auto view = getWidgetView();
    if (view && m_drawingSubviews) {
        // There is one slot: a second page asked for in the same frame replaces the first. The
        // selection is released when the switch runs, not now.
        m_pendingTextPage = page;
        invalidate(true);
        return;
    }
    if (view) {
        // Storing and removing must come before adding: the other way round, the loop would remove
        // the new page's views too.
        storeTextPlaces(true);
        if (const auto widget = view->getWidget())
            for (const auto& child : widget->getChildren()) {
                const auto text = asText(child);
                if (text && text->getCurrentPageNumber() == page) addTextView(text);
            }
    }
    releasePageSelection();
}

void WidgetContainerView::onManipulation(Gesture::ManipulationInfo& info) {
    if (m_zoomModel) m_zoomModel->onTouchEvent(info);
    if (info.state != kDragBegin) return;
    // The begin only rebases the previous model; the new one scales from the first wide move.
    m_zoomModel = std::make_shared<Gesture::ZoomGestureModel>();
    m_zoomModel->setTarget(sharedView());
    m_zoomModel->start(getId(), 0, info);
}

bool WidgetContainerView::onGesture(Gesture::BaseGesture& gesture) {
    if (gesture.getKind() != Gesture::BaseGesture::kZoom) return false;
    const auto& zoom = static_cast<Gesture::ZoomGesture&>(gesture);
    // Same as level times scale: level 2 and scale 1.5 give 2 * 0.5 + 2 = 3. onWheel relies on the
    // clamp below to bring its snap values to an end of the range.
    m_zoomLevel = m_zoomLevel * (zoom.getScale() - 1.0f) + m_zoomLevel;
    if (m_zoomLevel < kMinZoomLevel) m_zoomLevel = kMinZoomLevel;
    if (m_zoomLevel > kMaxZoomLevel) m_zoomLevel = kMaxZoomLevel;
    const float w = m_contentWidth * m_zoomLevel;
    const float h = m_contentHeight * m_zoomLevel;
    const float cw = m_bounds.width();
    const float ch = m_bounds.height();
    // For content 1440 wide at level 2 in a container of 1920, w is 2880, m_minPanX -960 and
    // m_offsetX -480, so the pan may run from -480 to 480. At level 1 nothing is left to pan.
    m_minPanX = cw > w ? 0.0f : cw - w;
    m_minPanY = ch > h ? 0.0f : ch - h;
    m_offsetX = (cw - w) * 0.5f;
    m_offsetY = (ch - h) * 0.5f;
    m_panX = clampPan(m_panX + zoom.getDeltaX(), m_offsetX, m_minPanX);
    m_panY = clampPan(m_panY + zoom.getDeltaY(), m_offsetY, m_minPanY);

    VLCore::Matrix4 content;
    content.scale(m_fitScale * m_zoomLevel);
    content.translate(m_panX + m_offsetX, m_panY + m_offsetY, 0.0f);
    m_contentTransform.setMatrix(content);
    if (const auto view = getWidgetView()) view->setAnimationMatrix(content);
    invalidate(true);
    return true;
}

void WidgetContainerView::onCtrlDrag(VLCore::Point point, int event) {
    switch (event) {
        case kDragBegin:
            m_dragLastX = point.getX();
            m_dragLastY = point.getY();
            break;
        case kDragMove: {
            // (0, 0) means no drag runs: a move without a begin pans nothing.
            if (m_dragLastX == 0.0f || m_dragLastY == 0.0f) return;
            Gesture::ZoomGesture pan;
            // Scale 1 leaves the level as it is, so the step only pans, under the same clamping as
            // a zoom.
            pan.setScale(1.0f);
            pan.setDeltaX(point.getX() - m_dragLastX);
            pan.setDeltaY(point.getY() - m_dragLastY);
            // Each move counts from the last one: onGesture adds the deltas to the pan, so deltas
            // taken from the begin would be counted repeatedly.
            m_dragLastX = point.getX();
            m_dragLastY = point.getY();
            onGesture(pan);
            break;
        }
        case kDragEnd:
        case kDragCancel:
            m_dragLastX = 0.0f;
            m_dragLastY = 0.0f;
            break;
        default:
            break;
    }
}

void WidgetContainerView::onWheel(float factor, VLCore::Point point) {
    const float level = m_zoomLevel * (factor - 1.0f) + m_zoomLevel;
    m_zoomLevel = level;
    const bool noPoint = point.getX() == 0.0f && point.getY() == 0.0f;
    if (level < kMinZoomLevel) {
        // At level 1 a factor of 0.9 would give 0.9. The level is set to 0.1 instead, onGesture
        // multiplies it by the scale 0.1 to 0.01 and clamps that to 1, rebuilding the matrix on
        // the way.
        m_zoomLevel = kSnapToFit;
        Gesture::ZoomGesture snap;
        snap.setScale(kSnapToFit);
        onGesture(snap);
        return;
    }
    if (level > kMaxZoomLevel) {
        // The buttons (no point) snap to the largest level; the wheel just stops there.
        m_zoomLevel = noPoint ? kSnapToMax : kMaxZoomLevel;
        if (!noPoint) return;
        Gesture::ZoomGesture snap;
        // 6 times 6 is 36, which onGesture clamps to 5.
        snap.setScale(kSnapToMax);
        onGesture(snap);
        return;
    }
    const float cw = m_bounds.width();
    const float ch = m_bounds.height();
    const float left = (cw - m_contentWidth) * 0.5f;
    const float top = (ch - m_contentHeight) * 0.5f;
    const float x = point.getX();
    const float y = point.getY();
    const bool onContent =
        !noPoint && left < x && x < left + m_contentWidth && top < y && y < top + m_contentHeight;
    const float focusX = onContent ? x : cw * 0.5f;
    const float focusY = onContent ? y : ch * 0.5f;
    const auto view = getWidgetView();
    if (view) {
        VLCore::Matrix4 zoomed = view->getAnimationTransform().getMatrix();
        // Scale and translation together map p to factor * p + (1 - factor) * focus, so the focus
        // keeps its place. With factor 1.1 and focus 500 the shift is 0.9 * 500 - 500 = -50, and
        // 500 goes to 550 - 50 = 500.
        zoomed.scale(factor);
        zoomed.translate((2.0f - factor) * focusX - focusX, (2.0f - factor) * focusY - focusY,
                         0.0f);
        view->setAnimationMatrix(zoomed);
    }
    invalidate(true);
}

}  // namespace VLRender::View
