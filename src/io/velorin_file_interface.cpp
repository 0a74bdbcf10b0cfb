/*
 * Turns the application's requests about files and text blocks into changes on the board and
 * messages for the other participants. A file goes through a resource record, looked up or newly
 * made, which the board then shows as a widget; a local file is also queued for upload through the
 * data hub. A text edit changes the view on screen first and is then sent as an action, with a
 * stamp that decides between competing edits. Requests that need a board do nothing, or return a
 * negative answer, while there is none.
 */
#include "io/velorin_file_interface.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/action/command_action.h"
#include "core/action/text_action.h"
#include "core/clock.h"
#include "core/command/ui_command.h"
#include "core/datamodel/order_stamp.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/guid.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/rect.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/scene/widget_scene.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "render/view/text_content_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_container_view.h"
#include "session/session.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace VLIO {
namespace {

// The application's toolbar covers the board above this line.
constexpr float kTopMargin = 80.0f;
// The answer to a back-pass request while no widget is shown alone.
const char* const kNoFileShownAlone = "\n        {\n            \"state\":0\n        }\n        ";

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string orEmpty(const char* value) {
    return value ? value : "";
}

// Only the top edge is limited and the size is kept, so a block is moved down, not cut: y 20 with
// height 100 gives top 80 and height 100, while y 200 stays 200.
VLCore::Rect placed(int x, int y, int width, int height) {
    return VLCore::Rect(static_cast<float>(x), std::max(static_cast<float>(y), kTopMargin),
                        static_cast<float>(width), static_cast<float>(height));
}

// A rectangle given as fractions of the board.
VLCore::Rect dropped(const std::shared_ptr<VLCore::ChannelBoard>& board, float xr, float yr,
                     float wr, float hr) {
    // The fractions are scaled first and the toolbar limit is applied to the result in board
    // units. On a board of 1000 by 600, yr 0.1 gives 60, which is raised to 80, and yr 0.5 gives
    // 300.
    const auto size = board->getBoardSize();
    const auto width = static_cast<float>(size.first);
    const auto height = static_cast<float>(size.second);
    return VLCore::Rect(width * xr, std::max(kTopMargin, height * yr), width * wr, height * hr);
}

void insertCloud(const char* resourceId, const char* name, const char* md5sum,
                 const VLCore::Rect& at) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto resource =
        VLCache::ResourceService::instance().findResource(VLCore::Guid(orEmpty(resourceId)));
    if (!resource) {
        // The name stands for the path: the cached file takes its type and extension.
        resource = std::make_shared<VLCache::ResourceInfo>(orEmpty(resourceId), orEmpty(name),
                                                           orEmpty(name), orEmpty(md5sum), false);
    }
    // A file from the cloud disk needs no upload from here. The flag is set on a reused record as
    // well as on a new one, before the board sees the record.
    resource->setUploaded(true);
    board->insertCloudResource(resource, at);
}

// Unlike insertCloud, this does not search the resource table: each call makes a new record, with
// the file's real path in the place where a cloud record has its name.
void insertLocal(const char* resourceId, const char* name, const char* md5sum,
                 const char* localPath, VLCore::Rect at) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto resource = std::make_shared<VLCache::ResourceInfo>(
        orEmpty(resourceId), orEmpty(name), orEmpty(localPath), orEmpty(md5sum), true);
    board->insertLocalResource(resource, at);
}

// The upload goes first, so that the others can fetch the file as soon as they see the widget.
void syncLocal(const char* resourceId, const char* md5sum, const char* localPath) {
    if (auto* hub = VLCore::DataHub::instance())
        hub->syncResource(orEmpty(localPath), md5sum, VLCore::Guid(orEmpty(resourceId)));
}

}  // namespace

VelorinFileInterface* VelorinFileInterface::instance() {
    static VelorinFileInterface facade;
    return &facade;
}

void VelorinFileInterface::insertCloudFile(const char* resourceId, const char* name,
                                           const char* md5sum, int x, int y, int width,
                                           int height) {
    insertCloud(resourceId, name, md5sum, placed(x, y, width, height));
}

void VelorinFileInterface::dropResource(const char* resourceId, const char* name,
                                        const char* md5sum, float xr, float yr, float wr,
                                        float hr) {
    // The board is needed already here, because fractions mean nothing without its size.
    if (const auto board = VLCore::getChannelBoard())
        insertCloud(resourceId, name, md5sum, dropped(board, xr, yr, wr, hr));
}

void VelorinFileInterface::insertLocalFile(const char* resourceId, const char* name,
                                           const char* md5sum, const char* localPath, int x, int y,
                                           int width, int height) {
    syncLocal(resourceId, md5sum, localPath);
    insertLocal(resourceId, name, md5sum, localPath, placed(x, y, width, height));
}

void VelorinFileInterface::dropLocalFile(const char* resourceId, const char* name,
                                         const char* md5sum, const char* localPath, float xr,
                                         float yr, float wr, float hr) {
    syncLocal(resourceId, md5sum, localPath);
    // Only the widget depends on the board; the upload above needs just the hub.
    if (const auto board = VLCore::getChannelBoard())
        insertLocal(resourceId, name, md5sum, localPath, dropped(board, xr, yr, wr, hr));
}

bool VelorinFileInterface::insertText(const char* widgetId, const char* text, const char* textColor,
                                      const char* bgColor, int fontSize, int x, int y, int width,
                                      int height) {
    const auto board = VLCore::getChannelBoard();
    return board && board->insertTextWidget(VLCore::Guid(orEmpty(widgetId)), orEmpty(text),
                                            orEmpty(textColor), orEmpty(bgColor), fontSize,
                                            placed(x, y, width, height));
}

// Does the work twice over: a UI command for this board, and a command action for the others. They
// are independent, so the kind given by the caller affects this board alone.
void VelorinFileInterface::sendWidgetCommand(int kind, std::string widgetId, std::string targetId) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto command = std::make_shared<VLCore::Command::UICommand>();
    command->setType(kind);
    command->setParameter(widgetId);
    command->setTargetId(VLCore::Guid(targetId));
    board->postUICommand(command);

    const auto action = VLCore::makeCommandAction();
    action->initLocal(nullptr);
    action->setCommandCode(VLCore::kCommandDeleteWidget);
    action->setTargetId(VLCore::Guid(targetId));
    // Passing the id through Guid sends it in the Guid's own text form, whereas the local command
    // above keeps the text exactly as the caller gave it.
    action->setCommandParameter(VLCore::Guid(widgetId).str());
    action->sync();
}

// Works in three steps: find the view that the target and widget ids name, change it on screen,
// then build a widget with the same content and send it. The early returns before the view is
// changed leave everything untouched.
void VelorinFileInterface::updateText(const char* widgetId, const char* text, const char* textColor,
                                      const char* bgColor, int fontSize, int x, int y, int width,
                                      int height, const char* targetId) {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen) return;
    const VLCore::Guid id(orEmpty(widgetId));
    const VLCore::Guid target(orEmpty(targetId));
    const auto pageScene = screen->getPageScene();
    const auto pageView = pageScene ? pageScene->getPageView() : nullptr;
    std::shared_ptr<VLRender::View::TextView> view;
    // The document page a block on a widget shown alone belongs to; 0 for blocks on the page.
    int shownPage = 0;
    // The target decides where to search. The page view's own id means a block on the page, found
    // through the main screen; any other id must be that of the widget now shown alone, or the
    // edit is dropped.
    if (pageView && target == pageView->getId()) {
        view = std::dynamic_pointer_cast<VLRender::View::TextView>(screen->findViewById(id));
    } else {
        // The widget scene is fetched only while it is the current one, so a block is not edited
        // in a scene that is not on screen.
        const auto current = screen->getCurrentScene();
        const auto scene =
            current && current->getSceneType() == VLRender::Scene::BaseScene::kWidgetScene
                ? screen->getWidgetScene()
                : nullptr;
        const auto container = scene
                                   ? std::dynamic_pointer_cast<VLRender::View::WidgetContainerView>(
                                         scene->getRootView())
                                   : nullptr;
        const auto shown = container ? container->getWidgetView() : nullptr;
        if (!shown || shown->getId() != target) return;
        view = std::dynamic_pointer_cast<VLRender::View::TextView>(container->findViewById(id));
        // Without a markable view the number stays 0, and the edit is then sent without a page
        // number.
        if (const auto annotations = shown->getMarkableView())
            shownPage = annotations->getPageNumber();
    }
    if (!view) return;
    // The lock lasts to the end of the function, so the new content and the new stamp change under
    // one hold. It is declared after the shared pointer and therefore released before it, while
    // the widget owning the mutex is still alive. A std::mutex must not be locked twice by one
    // thread, so nothing called below may take this lock again.
    const auto held = view->getTextWidget();
    std::unique_lock<std::mutex> editing;
    if (held) editing = std::unique_lock<std::mutex>(held->editLock());
    const VLCore::Rect bounds = placed(x, y, width, height);
    view->setBounds(bounds);
    view->updateText(orEmpty(bgColor), orEmpty(textColor), orEmpty(text), fontSize, false);
    view->invalidate(true);

    // The view has already changed by now; without a page the edit stays on this screen and is not
    // sent.
    const auto page = board->getCurrentPage();
    if (!page) return;
    const auto edited = page->createTextWidget(id, orEmpty(text), fontSize, orEmpty(textColor),
                                               orEmpty(bgColor), bounds, target);
    if (edited) {
        edited->setOrder(static_cast<int>(VLCore::DataModel::newOrderStamp()));
        // Block numbers are set only for a block on a widget shown alone; 0 marks a block on the
        // page itself.
        if (shownPage != 0) edited->setCurrentPageNumber(shownPage);
        const auto action = std::make_shared<VLCore::TextAction>();
        // The order matters: the stamp takes the sender id from the prepared action, and it must
        // be on the widget before sync sends the edit. With no held widget, a default stamp serves
        // as the starting point.
        if (action->initLocal(edited)) {
            // Later than any edit this board holds, so that every board keeps this one over
            // those it has seen.
            edited->setEditStamp(VLCore::DataModel::nextEditStamp(
                held ? held->getEditStamp() : VLCore::DataModel::EditStamp(),
                VLCore::nowMilliseconds(), action->getSenderId().str()));
            // The held widget takes the same stamp, so that the next edit made here is stamped
            // later than this one and not measured against the older value again.
            if (held) held->setEditStamp(edited->getEditStamp());
            action->sync();
        }
    }
    screen->bringViewToFront(view, false);
}

// The notice is given before the frame is requested, because a frame drawn ahead of it would not
// look for the picture again.
void VelorinFileInterface::textPictureWritten() {
    VLRender::View::TextContentView::pictureWritten();
    VelorinRenderInterface::requestRender();
}

// Each link from the board to the view may be absent, and a null passes down the chain to the one
// test below. The standalone view is asked for only while the widget scene is current.
std::string VelorinFileInterface::backpassCurrentFile() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto current = screen ? screen->getCurrentScene() : nullptr;
    const auto view = current && current->getSceneType() == VLRender::Scene::BaseScene::kWidgetScene
                          ? screen->getStandaloneWidgetView()
                          : nullptr;
    const auto session = VelorinService::instance().getSession();
    if (!view || !session) return kNoFileShownAlone;
    return session->backpass_file(view->getResourceId());
}

// The figures go to the resource table unchanged, and a null id becomes an empty text.
bool VelorinFileInterface::reportResourceProgress(const char* resourceId, int status, int value1,
                                                  float percent, int value2) {
    VLCache::ResourceService::instance().updateProgress(resourceId ? resourceId : "", status,
                                                        value1, percent, value2);
    return true;
}

}  // namespace VLIO
