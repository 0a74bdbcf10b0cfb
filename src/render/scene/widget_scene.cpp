/*
 * Shows one widget view in a container sized to the camera, with handles borrowed from elsewhere
 * drawn over it. fitToScreen keeps camera and container the same size, while hitTest asks the
 * handles before the container. The container exists from initialize on, and a widget view set
 * earlier is dropped.
 */
#include "render/scene/widget_scene.h"

#include "core/hub/channel_board.h"
#include "io/app_notify.h"
#include "render/scene/fit_viewport.h"
#include "render/scene/main_screen.h"
#include "render/view/handle_container_view.h"
#include "render/view/widget_container_view.h"
#include "render/view/widget_handle_button.h"
#include "render/view/widget_view.h"

namespace VLRender::Scene {

namespace {

// Starts at (0, 0) whatever part of the board the camera shows; just its size counts.
VLCore::Rect cameraRect(const Camera& camera) {
    return VLCore::Rect(0.0f, 0.0f, static_cast<float>(camera.getWidth()),
                        static_cast<float>(camera.getHeight()));
}

}  // namespace

// Sizes the camera alone, as there is no container yet; initialize then takes its bounds from that
// camera.
WidgetScene::WidgetScene() : BaseScene(kWidgetScene) {
    layout();
}

WidgetScene::~WidgetScene() = default;

bool WidgetScene::initialize() {
    m_containerView = std::make_shared<View::WidgetContainerView>(m_context);
    m_containerView->setBounds(cameraRect(m_camera));
    return true;
}

void WidgetScene::render(const Transform& parent) {
    std::lock_guard<std::mutex> guard(m_sceneMutex);
    if (m_containerView) m_containerView->render(parent);
    if (m_handleContainer) m_handleContainer->render(parent);
    renderZoomView(parent);
}

// The view goes back to its page before the application hears that the single view ended.
void WidgetScene::dismiss() {
    giveBackWidgetView();
    notify_leave_single_view_mode();
}

void WidgetScene::giveBackWidgetView() {
    if (m_containerView) m_containerView->giveBackWidgetView();
}

std::shared_ptr<View::BaseView> WidgetScene::hitTest(const VLCore::Point& point, int gestureKind,
                                                     int editMode) {
    if (m_handleContainer)
        if (auto hit = m_handleContainer->hitTest(point, gestureKind, editMode)) {
            if (std::dynamic_pointer_cast<View::WidgetHandleButton>(hit)) return hit;
            // The pop-up is looked up on the current page's handles, which need not be the
            // container held here.
            const auto pageHandles = View::HandleContainerView::ofCurrentPage();
            if (pageHandles && pageHandles->isPopupShown()) pageHandles->hidePopup();
            return hit;
        }
    return m_containerView ? m_containerView->hitTest(point, gestureKind, editMode) : nullptr;
}

// The handle container has to be set first: without one the call does nothing, and the mode is not
// remembered for a container set later.
void WidgetScene::setWidgetSceneOpen(bool open) {
    if (!m_handleContainer) return;
    m_handleContainer->setTextViewsOnly(open);
    m_handleContainer->clearSelection();
}

std::shared_ptr<View::BaseView> WidgetScene::getRootView() {
    return m_containerView;
}

void WidgetScene::layout() {
    const auto board = VLCore::getChannelBoard();
    if (const auto screen = board ? board->getMainScreen() : nullptr)
        fitToScreen(screen->getWidth(), screen->getHeight());
}

void WidgetScene::fitToScreen(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const auto [width, height] = getBoardSize();
    fitViewport(m_camera, width, height, screenWidth, screenHeight, kFitInside);
    // Later changes of screen size have to reach the container too, or it would keep the bounds
    // from initialize.
    if (m_containerView) m_containerView->setBounds(cameraRect(m_camera));
}

void WidgetScene::setWidgetView(std::shared_ptr<View::WidgetView> view) {
    if (!m_containerView) return;
    // Whether the container already holds a view decides between replacing it and showing the
    // first.
    if (m_containerView->getWidgetView())
        m_containerView->setWidgetView(std::move(view));
    else
        m_containerView->showWidgetView(std::move(view));
}

std::shared_ptr<View::WidgetView> WidgetScene::getWidgetView() const {
    return m_containerView ? m_containerView->getWidgetView() : nullptr;
}

}  // namespace VLRender::Scene
