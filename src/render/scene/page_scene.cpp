/*
 * Draws the current page with its videos and handles, finds the view under a touch and swaps
 * pages. setPage builds and binds a view, then turnTo or replaceView puts it into m_pageViews,
 * which render draws from first to last and clears of views that have slid out. m_sceneMutex
 * guards that list and m_currentMutex the current view; where both are held, m_sceneMutex is taken
 * first. initialize has to run before setPage, because each new view is handed the two containers
 * made there.
 */
#include "render/scene/page_scene.h"

#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "render/animation/animation_factory.h"
#include "render/scene/fit_viewport.h"
#include "render/scene/main_screen.h"
#include "render/view/handle_container_view.h"
#include "render/view/handle_subview.h"
#include "render/view/scene_zoom_view.h"
#include "render/view/single_page_view.h"
#include "render/view/video_container_view.h"

#include <algorithm>
#include "render/view/widget_handle_button.h"

namespace VLRender::Scene {

using Animation::AnimationFactory;

// Inside a constructor the virtual call runs PageScene's own layout. It touches just the camera,
// so it works before initialize has made the containers.
PageScene::PageScene() : BaseScene(kPageScene) {
    layout();
}

// Without this the selected view and the handle container would keep each other alive after the
// scene is gone.
PageScene::~PageScene() {
    dropSelection();
}

void PageScene::dropSelection() {
    // A selected page view holds the container that holds it.
    if (!m_handleContainer) return;
    m_handleContainer->clearSelection();
    m_handleContainer->hidePopup();
}

bool PageScene::initialize() {
    const auto [width, height] = getBoardSize();
    const VLCore::Rect board(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    m_videoContainer = std::make_shared<View::VideoContainerView>(m_context);
    m_videoContainer->setBounds(board);
    m_handleContainer = std::make_shared<View::HandleContainerView>(m_context);
    m_handleContainer->setBounds(board);
    return true;
}

// Without a board or a main screen the camera stays as it is.
void PageScene::layout() {
    const auto board = VLCore::getChannelBoard();
    if (const auto screen = board ? board->getMainScreen() : nullptr)
        fitToScreen(screen->getWidth(), screen->getHeight());
}

void PageScene::fitToScreen(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const auto [width, height] = getBoardSize();
    fitViewport(m_camera, width, height, screenWidth, screenHeight, kFitCover);
}

void PageScene::render(const Transform& parent) {
    // Held for the whole frame, so that setPage and clear cannot change the list while it is
    // walked.
    std::lock_guard<std::mutex> guard(m_sceneMutex);
    Transform world;
    // The zoom applies to pages, videos and handles alike. Scale and parameters are set on the new
    // transform separately, beside the matrix.
    parent.multiply(world.getMatrix(), m_zoomTransform);
    world.setScale(parent.getScale() * m_zoomTransform.getScale());
    world.setParameters(parent.getParameters());
    // Views are collected first and removed after the loop, since erasing the element being
    // visited would invalidate the loop's iterator.
    std::list<std::shared_ptr<View::SinglePageView>> finished;
    for (const auto& view : m_pageViews) {
        view->render(world);
        if (view->getState() == UIElement::kRemoved) finished.push_back(view);
    }
    if (m_videoContainer) m_videoContainer->render(world);
    if (m_handleContainer) m_handleContainer->render(world);
    for (const auto& view : finished) m_pageViews.remove(view);
    renderZoomView(parent);
}

void PageScene::clear() {
    dropSelection();
    std::lock_guard<std::mutex> guard(m_sceneMutex);
    m_pageViews.clear();
}

// Asks in the reverse of the drawing order, so that what lies on top gets the touch: zoom
// rectangle, handles, videos, then the page.
std::shared_ptr<View::BaseView> PageScene::hitTest(const VLCore::Point& point, int gestureKind,
                                                   int editMode) {
    // While shown, the zoom rectangle takes every touch on the board.
    if (const auto zoom = getZoomView()) return zoom;
    // A touch anywhere but on the handle bar or a pop-up button closes the pop-up.
    const auto closePopup = [this] {
        if (m_handleContainer && m_handleContainer->isPopupShown()) m_handleContainer->hidePopup();
    };
    if (m_handleContainer)
        if (auto hit = m_handleContainer->hitTest(point, gestureKind, editMode)) {
            // These two kinds of view belong to the pop-up's own controls, so a touch on them has
            // to leave it open.
            if (!std::dynamic_pointer_cast<View::WidgetHandleButton>(hit) &&
                !std::dynamic_pointer_cast<View::HandleSubview>(hit))
                closePopup();
            return hit;
        }
    if (m_videoContainer)
        if (auto hit = m_videoContainer->hitTest(point, gestureKind, editMode)) {
            closePopup();
            return hit;
        }
    const auto page = getPageView();
    return page ? page->hitTest(point, gestureKind, editMode) : nullptr;
}

std::shared_ptr<View::BaseView> PageScene::getRootView() {
    return getPageView();
}

// Returns a shared pointer copied under the lock, so the caller's view stays alive even if setPage
// puts another in its place meanwhile.
std::shared_ptr<View::SinglePageView> PageScene::getPageView() const {
    std::lock_guard<std::mutex> guard(m_currentMutex);
    return m_currentPageView;
}

bool PageScene::setPage(const std::shared_ptr<VLCore::DataModel::Page>& page) {
    auto view = std::make_shared<View::SinglePageView>(m_context);
    // The clock has to be in place before turnTo starts a slide on this view.
    view->setAnimationClock(m_animationClock);
    view->setVideoContainerView(m_videoContainer);
    view->setHandleContainerView(m_handleContainer);
    // Binding comes before any lock or change to the scene: on failure the page shown stays, and
    // rendering does not wait while the view is built.
    if (!view->bindPage(page)) return false;
    {
        std::lock_guard<std::mutex> guard(m_sceneMutex);
        // getPageView locks m_currentMutex itself, so it has to be called before currentGuard
        // below; the mutex is not recursive.
        const auto current = getPageView();
        // Views without a valid id are not taken for the same page, so they go through a turn.
        if (current && view->getId().isValid() && current->getId() == view->getId())
            replaceView(current, view);
        else
            turnTo(current, view);
        std::lock_guard<std::mutex> currentGuard(m_currentMutex);
        m_currentPageView = view;
    }
    // What was erased while the page was on its way went from the view it replaces; from here on
    // erasures find this view.
    view->dropErasedStrokes();
    view->invalidate(true);
    return true;
}

void PageScene::turnTo(const std::shared_ptr<View::SinglePageView>& current,
                       const std::shared_ptr<View::SinglePageView>& view) {
    const AnimationFactory& factory = AnimationFactory::instance();
    // A page still sliding out when the next turn comes goes at once: however fast the pages
    // turn, the scene holds the page leaving and the page coming.
    m_pageViews.remove_if([&current](const auto& shown) { return shown != current; });
    if (!current) {
        // With no current view the removal above has emptied the list, so this view stands alone
        // and needs no slide.
        m_pageViews.push_back(view);
    } else if (current->getPageNumber() < view->getPageNumber()) {
        // List order is drawing order. Going from page 3 to page 4, 4 is appended and slides in
        // over 3.
        m_pageViews.push_back(view);
        view->startAnimation(factory.createByKind(AnimationFactory::SlideInFromRight), 1, false);
        current->startExitAnimation(factory.createByKind(AnimationFactory::SlideOutToLeft));
    } else {
        // Going from page 4 to page 2, 2 is put in front in the list and so drawn beneath 4 while
        // that slides out. Equal page numbers with different ids come here too.
        current->startExitAnimation(factory.createByKind(AnimationFactory::SlideOutToRight));
        view->startAnimation(factory.createByKind(AnimationFactory::SlideInFromLeft), 1, false);
        m_pageViews.push_front(view);
    }
}

void PageScene::replaceView(const std::shared_ptr<View::SinglePageView>& current,
                            const std::shared_ptr<View::SinglePageView>& view) {
    // The page shown, delivered anew: its new view takes the old one's place, and its slide when
    // the page is still arriving, so that a turn keeps showing the page being left beside it.
    view->takeOverAnimation(*current);
    // Replacing in place keeps the position in the list, and with it which page is drawn on top
    // during a turn.
    std::replace(m_pageViews.begin(), m_pageViews.end(), current, view);
}

std::shared_ptr<View::BaseView> PageScene::findViewById(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_lookupMutex);
    if (m_videoContainer)
        if (auto found = m_videoContainer->findViewById(id)) return found;
    const auto page = getPageView();
    return page ? page->findViewById(id) : nullptr;
}

// The id goes to the video container whether or not the widget is a video; the answer is the
// page's alone.
bool PageScene::removeWidgetView(const VLCore::Guid& id) {
    const auto page = getPageView();
    if (!m_videoContainer || !page) return false;
    m_videoContainer->removeVideoViewById(id.str());
    return page->removeWidgetView(id);
}

// A page sliding out is counted until a render finds it removed.
size_t PageScene::pageViewCount() {
    std::lock_guard<std::mutex> guard(m_sceneMutex);
    return m_pageViews.size();
}

}  // namespace VLRender::Scene
