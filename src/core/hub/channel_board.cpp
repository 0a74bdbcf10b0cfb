/*
 * Joins the current page to the screens that show it, and turns local insertions and input into
 * changes of both. onTopicChanged records a new page and hands showCurrentPage to the render
 * thread, where executeUICommands drains the queued steps. An inserted widget goes into the page's
 * model, then into a view, and last to the other boards as an action. m_pageLock guards the pages,
 * the two screens and the flags between them; it is released before a screen is laid out, rendered
 * or given a page.
 */
#include "core/hub/channel_board.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/action/command_action.h"
#include "core/action/widget_action.h"
#include "core/clock.h"
#include "core/command/base_command.h"
#include "core/datamodel/live_video_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/hub/video_hub.h"
#include "core/pipeline/touch_input_data.h"
#include "io/app_notify.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/gesture/action_detector.h"
#include "render/scene/assistant_screen.h"
#include "render/scene/base_scene.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/scene/widget_scene.h"
#include "render/ui_element.h"
#include "render/view/handle_container_view.h"
#include "render/view/markable_view.h"
#include "render/view/scene_zoom_view.h"
#include "render/view/single_page_view.h"
#include "render/view/video_view.h"
#include "render/view/widget_container_view.h"

#include <exception>

namespace VLCore {
namespace {

// Screens are cleared white and transparent, so the canvas shows through until a page draws.
constexpr float kScreenClearColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};

// A board step that must run on the render thread, queued by a thread that is not.
class RenderThreadStep : public Command::BaseCommand {
public:
    explicit RenderThreadStep(std::function<void()> step) : m_step(std::move(step)) {}
    void execute() override { m_step(); }

private:
    // Can run after the call that queued it has returned, so a step must own or look up what it
    // needs and not refer to the caller's locals.
    std::function<void()> m_step;
};

bool isWidgetSceneShown(VLRender::MainScreen& screen) {
    const auto scene = screen.getCurrentScene();
    return scene && scene->getSceneType() == VLRender::Scene::BaseScene::kWidgetScene;
}

}  // namespace

bool ChannelBoard::init() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("default");
    m_boardId = newGuid();
    m_videoHub = std::make_shared<VideoHub>();
    return true;
}

// On the render thread the steps run before this returns. From another thread they are queued, so
// getCurrentPage can already give the new page while the screen still shows the old one.
// createMainScreen relies on the first case when it replays a page that waited for a screen.
void ChannelBoard::onTopicChanged(int event) {
    // Whatever the change, no widget of the page shown stays selected. The screens are the
    // render thread's, and this step comes before the new page's.
    onRenderThread([this] {
        const auto view = currentPageView();
        const auto handles = view ? view->getHandleContainerView() : nullptr;
        if (!handles) return;
        handles->clearSelection();
        if (handles->isPopupShown()) handles->hidePopup();
    });
    if (event == kClosing) {
        // This also clears the shown page and the posted flag, so getShownPage gives null until
        // another page is set. A show step still in the queue then finds no page and returns.
        setCurrentPage(nullptr);
        return;
    }
    if (event != kPageSet) return;
    const DataHub* hub = DataHub::instance();
    const auto topic = hub ? hub->getTopic() : nullptr;
    if (!topic) return;
    {
        std::lock_guard<std::mutex> guard(m_pageLock);
        m_currentPage = topic->getPage();
        if (!m_currentPage) return;
        if (!m_mainScreen) {
            m_pageChangePending = true;
            return;
        }
        // Raised in the same locked block that stores the page, so no reader sees the new page
        // without its show marked as due.
        m_pageShowPosted = true;
    }
    onRenderThread([this] { showCurrentPage(); });
}

// Works on the page that is current when it runs, not on the one whose change posted it: if A and
// B are both set before the first step runs, both steps show B and A is skipped.
void ChannelBoard::showCurrentPage() {
    std::shared_ptr<VLRender::MainScreen> screen;
    std::shared_ptr<DataModel::Page> page;
    {
        std::lock_guard<std::mutex> guard(m_pageLock);
        if (!m_currentPage) return;
        if (!m_mainScreen) {
            m_pageChangePending = true;
            return;
        }
        m_pageChangePending = false;
        // The local copies keep screen and page alive once the lock is released. setPage runs
        // without the lock so that code it reaches may call the getters, which take the same one.
        screen = m_mainScreen;
        page = m_currentPage;
    }
    screen->setPage(page);
    {
        std::lock_guard<std::mutex> guard(m_pageLock);
        m_shownPage = page;
        // A page set meanwhile has its own show posted.
        if (m_currentPage == page) m_pageShowPosted = false;
    }
    setWidgetHandlesEnabled(true);
    // A widget shown alone belongs to the page that was left.
    if (isWidgetSceneShown(*screen)) {
        screen->closeWidgetScene();
        notify_leave_single_view_mode();
    }
    notify_page_number_changed(page->getPageNo(), page->getPageSum(), true);
    // A touch that began on the old page must not end on the new one.
    if (const auto detector = screen->getActionDetector()) detector->clearTracks();
    if (const auto assistant = getAssistantScreen())
        if (const auto detector = assistant->getActionDetector()) detector->clearTracks();
}

// Null at any missing link: no main screen, no page scene or no view yet. Callers have to test the
// result.
std::shared_ptr<VLRender::View::SinglePageView> ChannelBoard::currentPageView() const {
    const auto screen = getMainScreen();
    const auto scene = screen ? screen->getPageScene() : nullptr;
    return scene ? scene->getPageView() : nullptr;
}

// Refuses a widget whose page isn't the one on view, so a late arrival can't appear on the wrong
// page. Only the view is changed here; the page's model is left alone.
bool ChannelBoard::addWidgetView(const Guid& pageId,
                                 std::shared_ptr<DataModel::BaseWidget> widget) {
    const auto view = currentPageView();
    if (!view || view->getId() != pageId) return false;
    view->addWidgetView(widget);
    return true;
}

// Takes one of two paths by the parent id: text on the page itself joins the topic's page and the
// page view, while text on a widget becomes that widget's child. True means that a view was given
// the text, so a block stored with no view to show it still gives false.
bool ChannelBoard::applyTextWidget(std::shared_ptr<DataModel::BaseWidget> widget) {
    const auto view = currentPageView();
    if (!std::dynamic_pointer_cast<DataModel::TextWidget>(widget)) return false;
    const auto page = getCurrentPage();
    // Without a screen the block still joins the page's model, to be shown with the page.
    const Guid shownPageId = view ? view->getId() : page ? page->getId() : Guid();
    if (widget->getParentId() == shownPageId) {
        const DataHub* hub = DataHub::instance();
        const auto topic = hub ? hub->getTopic() : nullptr;
        const auto topicPage = topic ? topic->getPage() : nullptr;
        if (topicPage && !topicPage->addWidget(widget)) return false;
        if (!view) return false;
        view->addWidgetView(widget);
        return true;
    }
    const auto parent = page ? page->findChild(widget->getParentId()) : nullptr;
    if (!parent) return false;
    // Joins the model before a view is looked for, so the text is kept even when its parent isn't
    // open alone; the result is then false.
    parent->addChild(widget);
    // Text on a widget shows only while that widget is open alone.
    const auto screen = getMainScreen();
    const auto container = screen ? screen->getStandaloneContainer(widget->getParentId()) : nullptr;
    return container &&
           container->addTextView(std::static_pointer_cast<DataModel::TextWidget>(widget));
}

void ChannelBoard::changeBackground(std::string colour) {
    const auto view = currentPageView();
    if (!view) return;
    view->setBackgroundColor(VLRender::View::SinglePageView::parseBackground(colour, {}));
    const auto action = makeCommandAction();
    action->initLocal(nullptr);
    action->setCommandCode(kCommandBackground);
    action->setTargetId(view->getId());
    action->setCommandParameter(colour);
    action->sync();
}

// Runs the step at once when the caller is on the render thread, else queues it for
// executeUICommands. A step run at once executes under whatever locks the caller holds, so callers
// let go of m_pageLock and m_sizeLock first.
void ChannelBoard::onRenderThread(std::function<void()> step) {
    if (m_renderThread.load() == std::this_thread::get_id())
        step();
    else
        postUICommand(std::make_shared<RenderThreadStep>(std::move(step)));
}

std::shared_ptr<DataModel::Page> ChannelBoard::getCurrentPage() const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return m_currentPage;
}

// Forgets the shown page too, so getShownPage answers with the new page at once. No show is posted
// here, unlike in onTopicChanged.
void ChannelBoard::setCurrentPage(std::shared_ptr<DataModel::Page> page) {
    std::lock_guard<std::mutex> guard(m_pageLock);
    m_currentPage = std::move(page);
    m_shownPage.reset();
    m_pageShowPosted = false;
}

// While a show is due, the page on screen lags behind the current one: with A shown and B just
// set, this gives A until showCurrentPage has run, then B. If no page was shown before, it gives
// the current one.
std::shared_ptr<DataModel::Page> ChannelBoard::getShownPage() const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return m_pageShowPosted && m_shownPage ? m_shownPage : m_currentPage;
}

bool ChannelBoard::isPageShowPending() const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return m_pageShowPosted;
}

bool ChannelBoard::isCurrentPageShown() const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return m_currentPage && !m_pageShowPosted;
}

std::pair<int, int> ChannelBoard::getBoardSize() const {
    std::lock_guard<std::mutex> guard(m_sizeLock);
    return m_boardSize;
}

void ChannelBoard::setBoardSize(int width, int height) {
    {
        std::lock_guard<std::mutex> guard(m_sizeLock);
        m_boardSize = {width, height};
    }
    if (!getMainScreen() && !getAssistantScreen()) return;
    onRenderThread([this] {
        if (const auto screen = getMainScreen()) screen->layout();
        if (const auto screen = getAssistantScreen()) screen->layout();
    });
}

void ChannelBoard::setZoomScale(float scale) {
    m_zoomScale = scale;
    if (const auto zoom = mainZoomView()) zoom->reset(scale);
}

std::shared_ptr<VLRender::View::SceneZoomView> ChannelBoard::mainZoomView() const {
    const auto screen = getMainScreen();
    const auto scene = screen ? screen->getCurrentScene() : nullptr;
    return scene ? scene->getZoomView() : nullptr;
}

void ChannelBoard::moveToPreviousArea() {
    if (const auto zoom = mainZoomView()) zoom->moveBackward();
}

void ChannelBoard::moveToNextRow() {
    if (const auto zoom = mainZoomView()) zoom->moveToNextLine();
}

void ChannelBoard::moveToNextArea() {
    if (const auto zoom = mainZoomView()) zoom->moveForward();
}

// Converts the margin from screen to board units by the ratio of the heights: with a screen 540
// high and a board 1080 high, 20 becomes 40. Without a screen, or with one of height 0, the margin
// is kept as given, which also avoids a division by zero.
void ChannelBoard::setScrollMargin(float margin) {
    const auto screen = getMainScreen();
    if (screen && screen->getHeight() > 0) {
        margin *=
            static_cast<float>(getBoardSize().second) / static_cast<float>(screen->getHeight());
    }
    m_scrollMargin = margin;
}

void ChannelBoard::setWidgetHandlesEnabled(bool enabled) {
    m_widgetHandlesEnabled = enabled;
    if (const auto screen = getMainScreen()) screen->setWidgetHandlesEnabled(enabled);
}

Guid ChannelBoard::getFileGroupId() const {
    std::lock_guard<std::mutex> guard(m_fileGroupLock);
    return m_fileGroupId;
}

void ChannelBoard::setFileGroupId(const Guid& id) {
    std::lock_guard<std::mutex> guard(m_fileGroupLock);
    m_fileGroupId = id;
}

// The first argument has no effect: the board keeps one mode for all callers.
void ChannelBoard::setEditMode(int, int mode) {
    m_boardStyle.editMode = mode;
}

std::shared_ptr<VLRender::MainScreen> ChannelBoard::getMainScreen() const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return m_mainScreen;
}

std::shared_ptr<VLRender::AssistantScreen> ChannelBoard::getAssistantScreen() const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return m_assistantScreen;
}

std::shared_ptr<VLRender::BaseScreen> ChannelBoard::findScreen(const std::string& name) const {
    std::lock_guard<std::mutex> guard(m_pageLock);
    return screenNamed(name);
}

// The caller must hold m_pageLock. No lock is taken here, so dispatchInput can check the main
// screen and look up a name under a single one. If both screens have the same name, the main
// screen wins.
std::shared_ptr<VLRender::BaseScreen> ChannelBoard::screenNamed(const std::string& name) const {
    if (m_mainScreen && m_mainScreen->getName() == name) return m_mainScreen;
    if (m_assistantScreen && m_assistantScreen->getName() == name) return m_assistantScreen;
    return nullptr;
}

// Must be called on the render thread, because the calling thread is recorded as that one. A
// screen of the same name is released first. If the new screen can't be resized, the result is
// null and it doesn't stay behind as the main screen.
std::shared_ptr<VLRender::MainScreen> ChannelBoard::createMainScreen(
    int mode, const std::string& name, int width, int height,
    std::shared_ptr<VLRender::Context> context) {
    m_renderThread = std::this_thread::get_id();
    releaseScreen(name);
    auto screen = std::make_shared<VLRender::MainScreen>(mode, name);
    {
        std::lock_guard<std::mutex> guard(m_pageLock);
        m_mainScreen = screen;
    }
    if (!screen->resize(width, height)) {
        std::lock_guard<std::mutex> guard(m_pageLock);
        // Another thread may have put a different screen in place meanwhile, so only the one that
        // failed is taken out.
        if (m_mainScreen == screen) m_mainScreen.reset();
        return nullptr;
    }
    screen->setContext(std::move(context));
    screen->setClearColor(kScreenClearColor);

    std::shared_ptr<DataModel::Page> page;
    bool pending = false;
    {
        std::lock_guard<std::mutex> guard(m_pageLock);
        page = m_currentPage;
        pending = m_pageChangePending;
    }
    if (page) {
        // A page set while no screen existed still needs the whole show, with its notifications
        // and cleared tracks; any other page is only put on the new screen.
        if (pending)
            onTopicChanged(kPageSet);
        else
            screen->setPage(page);
    }
    return screen;
}

std::shared_ptr<VLRender::AssistantScreen> ChannelBoard::createAssistantScreen(
    int mode, const std::string& name, int width, int height,
    std::shared_ptr<VLRender::Context> context) {
    releaseScreen(name);
    if (!getMainScreen()) return nullptr;
    auto screen = std::make_shared<VLRender::AssistantScreen>(mode, name);
    {
        std::lock_guard<std::mutex> guard(m_pageLock);
        m_assistantScreen = screen;
    }
    if (!screen->resize(width, height)) {
        std::lock_guard<std::mutex> guard(m_pageLock);
        if (m_assistantScreen == screen) m_assistantScreen.reset();
        return nullptr;
    }
    screen->setContext(std::move(context));
    screen->setClearColor(kScreenClearColor);
    screen->createZoomScene();
    return screen;
}

void ChannelBoard::releaseScreen(const std::string& name) {
    const auto screen = findScreen(name);
    if (!screen) return;
    screen->release();
    // Taken only after release has run, so the teardown doesn't block threads that ask for a page
    // or a screen. The pointers are compared afresh because they may have changed in between.
    std::lock_guard<std::mutex> guard(m_pageLock);
    if (screen == m_mainScreen)
        m_mainScreen.reset();
    else if (screen == m_assistantScreen)
        m_assistantScreen.reset();
}

bool ChannelBoard::renderScreen(const std::string& name) {
    // The copied pointer keeps the screen alive through the frame, even if releaseScreen drops the
    // board's own pointer meanwhile.
    const auto screen = findScreen(name);
    return screen && screen->render();
}

void ChannelBoard::resizeScreen(const std::string& name, int width, int height) {
    const auto screen = findScreen(name);
    if (!screen || (screen->getWidth() == width && screen->getHeight() == height)) return;
    screen->setWidth(width);
    screen->setHeight(height);
    screen->layout();
}

void ChannelBoard::clearScreens() {
    if (const auto screen = getMainScreen()) screen->resetFrameSkip();
    if (const auto screen = getAssistantScreen()) screen->resetFrameSkip();
}

void ChannelBoard::setScreenMode(const std::string& name, int mode) {
    if (const auto screen = findScreen(name)) screen->setMode(mode);
}

void ChannelBoard::setAssistantScreenSize(int width, int height) {
    const auto screen = getAssistantScreen();
    if (!screen) return;
    screen->setWidth(width);
    screen->setHeight(height);
}

// Packs one touch sample and gives it to the first handler of the screen's input chain. Before the
// main screen has loaded a page, true means that the sample was swallowed. False means an unknown
// screen name or an empty chain, or is the handler's own answer.
bool ChannelBoard::dispatchInput(const std::string& screenName, int source, int event, int id,
                                 float x, float y, float pressure, int time, double delta) {
    std::shared_ptr<VLRender::BaseScreen> screen;
    {
        // One look at the screens per sample; input waits for the main screen's first page.
        std::lock_guard<std::mutex> guard(m_pageLock);
        if (!m_mainScreen || !m_mainScreen->isPageLoaded()) return true;
        screen = screenNamed(screenName);
    }
    if (!screen) return false;
    const auto first = screen->getLocalInputChain().first();
    if (!first) return false;
    TouchInputData data;
    data.setEvent(event);
    data.setId(id);
    data.setSource(source);
    data.setDelta(delta);
    data.setPoint(x, y, pressure);
    data.setTimestamp(time != 0 ? time : nowMilliseconds());
    // The handler gets a pointer to a local that is valid only during this call, so whatever needs
    // the sample later must copy it.
    return first->process(&data);
}

namespace {

// Tells the others of a widget placed here; false when the action could not be made.
bool syncWidget(const std::shared_ptr<DataModel::BaseWidget>& widget) {
    const auto action = std::make_shared<WidgetAction>();
    if (!action->initLocal(widget)) return false;
    action->sync();
    return true;
}

}  // namespace

// The parent id has to be in place before the view and the action are made from the widget. The
// result tells only whether the action was made, not whether the widget was shown.
bool ChannelBoard::showAndSyncWidget(const DataModel::Page& page,
                                     const std::shared_ptr<DataModel::BaseWidget>& widget) {
    widget->setParentId(page.getId());
    // Shown where the page is: a page view bound later (the board just entered, a page turn
    // still waiting) builds the views of the page's widgets itself. The others hear of it either
    // way, as the file goes to the file server either way.
    if (const auto view = currentPageView(); view && view->getId() == page.getId())
        view->addWidgetView(widget);
    return syncWidget(widget);
}

// The widget and its view share the given id, so a repeated call for a stream already on screen
// changes nothing. With announce false the widget is placed on this board without telling the
// others.
void ChannelBoard::insertVideoWidget(std::string sourceName, std::string idText, int streamWidth,
                                     int streamHeight, const Rect& bounds, bool announce) {
    const auto page = getCurrentPage();
    const auto screen = getMainScreen();
    if (!page || !screen) return;
    const Guid id(idText);
    // A view removed since (the stream stopped and started again) is swept at the next paint.
    const auto shown = screen->findViewById(id);
    if (shown && shown->getState() != VLRender::UIElement::kRemoved) return;
    const auto widget = page->addLiveVideoWidget(id, streamWidth, streamHeight, bounds);
    if (!widget) return;
    widget->setSourceId(std::move(sourceName));
    const auto view = currentPageView();
    if (!view) return;
    widget->setParentId(view->getId());
    view->addWidgetView(widget);
    if (announce) syncWidget(widget);
}

// The five numbers are ignored: the answer is only whether the widget has a video view with a
// source.
bool ChannelBoard::updateVideoView(const Guid& widgetId, int, int, int, int, int) {
    const auto screen = getMainScreen();
    const auto view = std::dynamic_pointer_cast<VLRender::View::VideoView>(
        screen ? screen->findViewById(widgetId) : nullptr);
    return view && view->getVideoSource();
}

bool ChannelBoard::insertLocalResource(std::shared_ptr<VLCache::ResourceInfo> resource, Rect& at) {
    const auto page = getCurrentPage();
    if (!page || !resource) return false;
    VLCache::ResourceService::instance().addResource(resource);
    const auto widget = page->addResourceWidget(resource, at);
    return widget && showAndSyncWidget(*page, widget);
}

bool ChannelBoard::insertCloudResource(std::shared_ptr<VLCache::ResourceInfo> resource,
                                       const Rect& at) {
    const auto page = getCurrentPage();
    if (!page || !resource) return false;
    auto& resources = VLCache::ResourceService::instance();
    resources.copyGroupResource(resource->getResourceId(), getFileGroupId());
    resources.addResource(resource);
    const auto widget = page->createResourceWidget(resource, at);
    if (!widget) return false;
    // The inserting board holds and shows the widget as every other board does once the action
    // reaches it; the view fetches the file from the file server as theirs do.
    if (!page->addWidget(widget)) return false;
    return showAndSyncWidget(*page, widget);
}

bool ChannelBoard::insertTextWidget(const Guid& id, std::string text, std::string textColor,
                                    std::string bgColor, int fontSize, const Rect& bounds) {
    const auto page = getCurrentPage();
    const auto screen = getMainScreen();
    if (!page || !screen) return false;
    // With a widget open alone the text goes onto that widget, not onto the page it covers.
    if (isWidgetSceneShown(*screen))
        return insertTextOnStandaloneWidget(*screen, *page, id, std::move(text),
                                            std::move(textColor), std::move(bgColor), fontSize,
                                            bounds);
    const auto view = currentPageView();
    if (!view) return false;
    const auto widget = page->createTextWidget(id, std::move(text), fontSize, std::move(textColor),
                                               std::move(bgColor), bounds, view->getId());
    if (!widget) return false;
    if (!page->addWidget(widget)) return false;
    view->addWidgetView(widget);
    // The result isn't checked: the text is already in the model and on view, so the insertion
    // counts as done even if no action could be made.
    syncWidget(widget);
    return true;
}

bool ChannelBoard::insertTextOnStandaloneWidget(VLRender::MainScreen& screen, DataModel::Page& page,
                                                const Guid& id, std::string text,
                                                std::string textColor, std::string bgColor,
                                                int fontSize, const Rect& bounds) {
    const auto scene = screen.getWidgetScene();
    const auto view = scene ? scene->getWidgetView() : nullptr;
    if (!view) return false;
    // The open widget's id becomes the text's parent; applyTextWidget uses that id to find the
    // widget a text belongs to.
    const auto widget = page.createTextWidget(id, std::move(text), fontSize, std::move(textColor),
                                              std::move(bgColor), bounds, view->getId());
    if (!widget) return false;
    // The text belongs to the document page on screen.
    if (const auto annotations = view->getMarkableView())
        widget->setCurrentPageNumber(annotations->getPageNumber());
    if (const auto parent = page.findChild(view->getId())) parent->addChild(widget);
    if (const auto container =
            std::dynamic_pointer_cast<VLRender::View::WidgetContainerView>(scene->getRootView()))
        container->addTextView(widget);
    syncWidget(widget);
    return true;
}

// Any thread may call this: the queue has a mutex of its own, which is released before the render
// is requested. Without a render context the command stays queued until executeUICommands next
// runs.
void ChannelBoard::postUICommand(std::shared_ptr<Command::BaseCommand> command) {
    if (!command) return;
    {
        std::lock_guard<std::mutex> guard(m_boardMutex);
        m_uiCommands.push_back(std::move(command));
    }
    if (const auto context = VLIO::VelorinService::instance().getRenderContext())
        context->requestRender(1);
}

// Runs the commands in order until none is left, including those that a command posts while it
// runs. A command that posts another each time would therefore keep this from returning.
void ChannelBoard::executeUICommands() {
    // Recorded at each drain, so onRenderThread still recognises the right thread if rendering has
    // moved to another.
    m_renderThread = std::this_thread::get_id();
    // One command at a time, run outside the lock: a command that posts another (or a step that
    // reaches the board from inside a command) must not deadlock the render thread.
    for (;;) {
        std::shared_ptr<Command::BaseCommand> command;
        {
            std::lock_guard<std::mutex> guard(m_boardMutex);
            if (m_uiCommands.empty()) return;
            command = std::move(m_uiCommands.front());
            m_uiCommands.pop_front();
        }
        try {
            command->execute();
        } catch (const std::exception& error) {
            // A failed command is logged and the ones behind it still run.
            if (m_logger) m_logger->warning("ui command failed: %s\n", error.what());
        }
    }
}

void ChannelBoard::clearUICommands() {
    std::lock_guard<std::mutex> guard(m_boardMutex);
    m_uiCommands.clear();
}

std::shared_ptr<ChannelBoard> getChannelBoard() {
    return VLIO::VelorinService::instance().getChannelBoard();
}

int currentEditMode() {
    const auto& board = VLIO::VelorinService::instance().getChannelBoard();
    // Without a board the mode is ink, so callers needn't test for one.
    return board ? board->getBoardStyle().editMode : kEditInk;
}

}  // namespace VLCore
