#include "render/scene/main_screen.h"

#include "core/datamodel/base_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "render/context.h"
#include "render/gesture/action_detector.h"
#include "render/gesture/drawing_gesture_model.h"
#include "render/media/picture_budget.h"
#include "render/render_service.h"
#include "render/scene/fit_viewport.h"
#include "render/scene/page_scene.h"
#include "render/scene/widget_scene.h"
#include "render/view/loading_view.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "render/view/text_view.h"
#include "render/view/video_container_view.h"
#include "render/view/widget_container_view.h"
#include "render/view/widget_view.h"

namespace VLRender {

namespace {

// What the detector's gesture is doing on the page shown: drawing a stroke, moving a widget.
struct GestureUnderWay {
    std::shared_ptr<Gesture::DrawingGestureModel> drawing;
    std::shared_ptr<View::WidgetView> moving;
};

GestureUnderWay gestureUnderWay(const ActionDetector& detector) {
    const auto target = detector.getTarget();
    GestureUnderWay gesture;
    if (const auto markable = std::dynamic_pointer_cast<View::MarkableView>(target))
        gesture.drawing =
            std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(markable->getGestureModel());
    const auto widget = std::dynamic_pointer_cast<View::WidgetView>(target);
    if (widget && widget->isBeingMoved()) gesture.moving = widget;
    return gesture;
}

// A gesture cut by the page's coming went to the others as done so far: a stroke as drawn, a
// move to where the widget was. The page, when it is the same one read again, was made before
// and lacks it; the board keeps it as they do.
void keepCutGesture(const GestureUnderWay& gesture, VLCore::DataModel::Page& page) {
    if (gesture.moving)
        if (const auto widget = page.findChild(gesture.moving->getId()))
            widget->setTransform(gesture.moving->getLocalTransform().getMatrix());
    const auto stroke = gesture.drawing ? gesture.drawing->getStroke() : nullptr;
    if (!stroke || !stroke->isFinished()) return;
    const VLCore::Guid& owner = gesture.drawing->getTargetId();
    const auto widget = page.getId() == owner ? nullptr : page.findChild(owner);
    const auto layer = widget                  ? widget->getMarkableLayer()
                       : page.getId() == owner ? page.getMarkableLayer()
                                               : nullptr;
    if (layer && !layer->findStroke(stroke->getId())) layer->addStroke(stroke);
}

}  // namespace

MainScreen::MainScreen(int mode, std::string name) : BaseScreen(mode, std::move(name)) {}

bool MainScreen::render() {
    const auto context = getContext();
    const auto service = context ? context->getRenderService() : nullptr;
    if (!service) return false;
    const auto scene = getCurrentScene();
    if (context->isContinuousMode())
        rememberRequestCount();
    else if (!admitFrame())
        return false;
    // The assistant screen draws the same pictures within this screen's frames.
    context->getPictureBudget().beginFrame();
    clearSurface();
    service->setViewport(0, 0, getWidth(), getHeight());
    service->enableBlending();
    Transform root;
    root.setParameters(&getRenderParameters());
    if (scene) {
        getRenderParameters().setCamera(&scene->getCamera());
        scene->render(root);
    } else {
        renderLoading(root);
    }
    m_frameCounter.count();
    service->disableBlending();
    return true;
}

void MainScreen::renderLoading(const Transform& root) {
    // Made on the render thread: its pictures come from the render service's textures.
    if (!m_loadingView) m_loadingView = std::make_shared<View::LoadingView>(getContext());
    const auto board = VLCore::getChannelBoard();
    const auto [width, height] = board ? board->getBoardSize()
                                       : std::make_pair(VLCore::ChannelBoard::kDefaultBoardWidth,
                                                        VLCore::ChannelBoard::kDefaultBoardHeight);
    const VLCore::Rect bounds(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    if (!(m_loadingView->getBounds() == bounds)) {
        m_loadingView->setBounds(bounds);
        m_loadingView->layoutSubviews();
    }
    fitViewport(m_loadingCamera, width, height, getWidth(), getHeight(), kFitCover);
    getRenderParameters().setCamera(&m_loadingCamera);
    m_loadingView->render(root);
}

bool MainScreen::resize(int width, int height) {
    BaseScreen::resize(width, height);
    getRenderParameters().setInt(kBoardScreenParameter, getMode() == 0 ? 1 : 0);
    resetFrameSkip();
    m_frameCounter.start();
    return true;
}

bool MainScreen::release() {
    if (const auto scene = getWidgetScene()) scene->clear();
    exchangeScene(m_widgetScene, {});
    if (const auto pageScene = exchangeScene(m_pageScene, {})) pageScene->clear();
    return true;
}

std::shared_ptr<Scene::BaseScene> MainScreen::getCurrentScene() {
    std::lock_guard<std::mutex> guard(m_scenesLock);
    if (m_widgetScene) return m_widgetScene;
    return m_pageScene;
}

void MainScreen::layout() {
    if (const auto scene = getWidgetScene()) scene->layout();
    if (const auto scene = getPageScene()) scene->layout();
}

std::shared_ptr<View::BaseView> MainScreen::findViewById(const VLCore::Guid& id) {
    const auto scene = getPageScene();
    return scene ? scene->findViewById(id) : nullptr;
}

void MainScreen::bringViewToFront(std::shared_ptr<View::BaseView> view, bool select) {
    const auto pageScene = getPageScene();
    const auto page = pageScene ? pageScene->getPageView() : nullptr;
    if (!page) return;
    if (const auto videos = page->getVideoContainerView())
        videos->bringSubviewToFront(view, select);
    page->bringSubviewToFront(view, select);
    const auto scene = getWidgetScene();
    if (scene && std::dynamic_pointer_cast<View::TextView>(view))
        if (const auto container = scene->getContainerView())
            container->bringSubviewToFront(view, select);
}

void MainScreen::openWidgetScene(std::shared_ptr<View::WidgetView> widgetView) {
    if (const auto open = getWidgetScene()) {
        if (open->getWidgetView() == widgetView) return;
        // The application already heard of the new widget: the shown one only goes back.
        giveBackStandaloneView(*open);
        open->giveBackWidgetView();
        open->clear();
        exchangeScene(m_widgetScene, {});
    }
    if (!widgetView) return;
    auto scene = std::make_shared<Scene::WidgetScene>();
    scene->setContext(getContext());
    if (!scene->initialize()) return;
    m_standaloneParent = widgetView->getParent();
    scene->setWidgetView(widgetView);
    if (const auto pageScene = getPageScene())
        scene->setHandleContainer(pageScene->getHandleContainerView());
    scene->setWidgetSceneOpen(true);
    widgetView->invalidate(true);
    exchangeScene(m_widgetScene, std::move(scene));
}

void MainScreen::closeWidgetScene() {
    const auto scene = getWidgetScene();
    if (!scene) return;
    const auto pageScene = getPageScene();
    if (const auto page = pageScene ? pageScene->getRootView() : nullptr) page->invalidate(true);
    giveBackStandaloneView(*scene);
    scene->dismiss();
    scene->clear();
    exchangeScene(m_widgetScene, {});
}

void MainScreen::giveBackStandaloneView(Scene::WidgetScene& scene) {
    // Back to the page (or the video container) it was drawn in before.
    scene.setWidgetSceneOpen(false);
    if (const auto widgetView = scene.getWidgetView()) {
        widgetView->setParent(m_standaloneParent);
        widgetView->standaloneClosed();
    }
    m_standaloneParent = nullptr;
}

std::shared_ptr<Scene::PageScene> MainScreen::getPageScene() const {
    std::lock_guard<std::mutex> guard(m_scenesLock);
    return m_pageScene;
}

std::shared_ptr<Scene::WidgetScene> MainScreen::getWidgetScene() const {
    std::lock_guard<std::mutex> guard(m_scenesLock);
    return m_widgetScene;
}

template <typename SceneType>
std::shared_ptr<SceneType> MainScreen::exchangeScene(std::shared_ptr<SceneType>& slot,
                                                     std::shared_ptr<SceneType> scene) {
    std::lock_guard<std::mutex> guard(m_scenesLock);
    slot.swap(scene);
    return scene;
}

std::shared_ptr<View::WidgetView> MainScreen::getStandaloneWidgetView() const {
    const auto scene = getWidgetScene();
    return scene ? scene->getWidgetView() : nullptr;
}

std::shared_ptr<View::WidgetContainerView> MainScreen::getStandaloneContainer(
    const VLCore::Guid& widgetId) const {
    const auto scene = getWidgetScene();
    const auto view = scene ? scene->getWidgetView() : nullptr;
    if (!view || view->getId() != widgetId) return nullptr;
    return scene->getContainerView();
}

void MainScreen::setWidgetHandlesEnabled(bool enabled) {
    const auto scene = getPageScene();
    if (const auto page = scene ? scene->getPageView() : nullptr)
        page->setWidgetHandlesEnabled(enabled);
}

void MainScreen::openWidgetMenu(const VLCore::Guid& id) {
    if (const auto widgetView = std::dynamic_pointer_cast<View::WidgetView>(findViewById(id)))
        widgetView->onMenuButton();
}

bool MainScreen::setPage(std::shared_ptr<VLCore::DataModel::Page> page) {
    auto scene = getPageScene();
    if (!scene) {
        // Ready before it is published: the executor thread may find it at once.
        scene = std::make_shared<Scene::PageScene>();
        scene->setContext(getContext());
        scene->initialize();
        exchangeScene(m_pageScene, scene);
    }
    if (const auto detector = getActionDetector()) {
        const auto gesture = gestureUnderWay(*detector);
        // A gesture under way is cut: it ends where it is.
        detector->reset();
        if (page) keepCutGesture(gesture, *page);
    }
    const bool shown = page && scene->setPage(page);
    setPageLoaded();
    m_loadingView.reset();
    return shown;
}

void MainScreen::enterZoomMode() {
    m_zoomMode = true;
    if (const auto scene = getCurrentScene()) scene->showZoomView();
}

void MainScreen::exitZoomMode() {
    m_zoomMode = false;
    if (const auto scene = getCurrentScene()) scene->hideZoomView();
    layout();
}

bool MainScreen::isZoomViewShown() const {
    const auto scene = getPageScene();
    return scene && scene->getZoomView();
}

}  // namespace VLRender
