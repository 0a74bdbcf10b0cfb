/*
 * Runs one board command, chosen by m_kind, against the page scene or the widget scene. Board page
 * requests, insertions and deletions leave the views alone and only send a command action, while
 * document turns and widget deletions change the views before they send. m_broadcast matters only
 * to go-to-page, clearing and deletion in the widget scene; the other kinds ignore it. Lookups
 * start at the board and stop at the first link that is absent.
 */
#include "core/command/ui_command.h"

#include "core/action/command_action.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/hub/topic_monitor.h"
#include "core/log/logger.h"
#include "io/app_notify.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/scene/widget_scene.h"
#include "render/view/office_view.h"
#include "render/view/single_page_view.h"
#include "render/view/widget_container_view.h"

namespace VLCore::Command {

void UICommand::execute() {
    switch (m_kind) {
        case kEnterZoomView:
        case kLeaveZoomView:
            switchZoomView(m_kind == kEnterZoomView);
            break;
        case kNextPage:
        case kPreviousPage:
        case kNewPage:
            requestBoardPage();
            break;
        case kGoToPage:
            // Made here it asks the others for a board page; received, it is a document page turn.
            if (m_broadcast) {
                const auto action = newCommandAction(kCommandPageChange);
                action->setCommandParameter(m_intParameter);
                action->sync();
            } else {
                turnDocumentPage();
            }
            break;
        case kShowCurrentPage:
            // The board handles this like a page event from the topic and takes the topic's page
            // again.
            if (const auto board = getChannelBoard()) board->onTopicChanged(TopicMonitor::kPageSet);
            break;
        case kInsertPageAtFront:
        case kInsertPageAfter: {
            const auto action = newCommandAction(kCommandInsertPage);
            // At the front there is no page to insert after, so a default Guid is sent and
            // m_parameter is ignored.
            action->setCommandParameter(m_kind == kInsertPageAtFront ? Guid().str() : m_parameter);
            action->sync();
            break;
        }
        case kDeletePage: {
            const auto action = newCommandAction(kCommandDeletePage);
            action->setCommandParameter(m_parameter);
            action->sync();
            break;
        }
        case kSaveFile:
            handFileToApplication();
            break;
        case kNextDocumentPage:
        case kPreviousDocumentPage:
            turnStandaloneDocumentPage();
            break;
        case kDeleteWidget:
            deleteWidget();
            break;
        case kSetBackground:
            if (const auto view = pageView()) {
                // The view gets the parsed colour and the application the text as it came. No
                // action is sent, whatever m_broadcast says.
                view->setBackgroundColor(
                    VLRender::View::SinglePageView::parseBackground(m_parameter, {}));
                notify_background_color_changed(m_parameter);
            }
            break;
        case kClearPage:
            if (const auto view = pageView()) {
                view->clear();
                // Sending only under m_broadcast keeps a received clear from being echoed to the
                // other participants.
                if (m_broadcast) newCommandAction(kCommandClearPage)->sync();
            }
            break;
        default:
            break;
    }
}

void UICommand::switchZoomView(bool enter) {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    // A screen implies a board, since it was fetched from it, so board needs no check of its own
    // below.
    if (!screen) return;
    board->setWidgetHandlesEnabled(!enter);
    if (enter)
        screen->enterZoomMode();
    else
        screen->exitZoomMode();
}

void UICommand::requestBoardPage() {
    const auto board = getChannelBoard();
    if (!board) return;
    // Building the action sends nothing; the early returns below simply drop it.
    const auto action = newCommandAction(kCommandPageChange);
    const auto page = board->getCurrentPage();
    if (!page) {
        if (const auto logger = board->getLogger())
            logger->info("command page down not get page id error...");
        return;
    }
    // The starting value serves kNewPage, one past the last page. With 5 pages and page 5 shown,
    // new asks for 6, next also computes 6 but stops because it exceeds 5, and previous asks for
    // 4. On page 1 previous computes 0 and stops.
    int requested = page->getPageSum() + 1;
    if (m_kind == kNextPage) {
        requested = page->getPageNo() + 1;
        if (requested > page->getPageSum()) return;
    } else if (m_kind == kPreviousPage) {
        requested = page->getPageNo() - 1;
        if (requested <= 0) return;
    }
    action->setCommandParameter(requested);
    action->sync();
}

void UICommand::turnDocumentPage() {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!m_targetId.isValid() || !screen) return;
    if (const auto office =
            std::dynamic_pointer_cast<VLRender::View::OfficeView>(screen->findViewById(m_targetId)))
        office->goToPage(m_intParameter);
    // The menu info is fetched after the goToPage call so that it can reflect the turn.
    const auto alone = screen->getStandaloneWidgetView();
    if (alone && alone->getId() == m_targetId) notify_doc_page_number_changed(alone->getMenuInfo());
}

std::shared_ptr<VLRender::View::SinglePageView> UICommand::pageView() {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getPageScene() : nullptr;
    return scene ? scene->getPageView() : nullptr;
}

void UICommand::handFileToApplication() {
    const auto scene = standaloneScene();
    const auto view = scene ? scene->getWidgetView() : nullptr;
    if (view)
        notify_filepath_ready(view->getResourcePath(), view->getResourceId(),
                              view->getResourceName());
}

void UICommand::turnStandaloneDocumentPage() {
    const auto scene = standaloneScene();
    // The document view sits in a container at the root of the widget scene. Both casts give null
    // for another kind of root or widget, and the command then ends without a turn.
    const auto container =
        scene ? std::dynamic_pointer_cast<VLRender::View::WidgetContainerView>(scene->getRootView())
              : nullptr;
    const auto office =
        container
            ? std::dynamic_pointer_cast<VLRender::View::OfficeView>(container->getWidgetView())
            : nullptr;
    if (!office) return;
    const bool turned = m_kind == kNextDocumentPage ? office->nextPage() : office->previousPage();
    // When the view reports no turn, neither the participants nor the application hear of it.
    if (!turned) return;
    const auto action = newCommandAction(kCommandDocumentPage);
    // The page is read back after the turn, so the others receive an absolute page number and not
    // a step forward or back.
    action->setCommandParameter(office->getCurrentPage());
    action->setTargetId(office->getId());
    action->sync();
    notify_doc_page_number_changed({office->getCurrentPage(), office->getPageCount(), true, ""});
}

void UICommand::deleteWidget() {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen || !screen->getCurrentScene()) return;
    board->setWidgetHandlesEnabled(true);
    if (const auto scene = standaloneScene()) {
        if (m_broadcast)
            deleteStandaloneWidget(*board, *screen, *scene);
        else
            deleteReceivedInStandalone(*board, *screen, *scene);
        return;
    }
    // The posters of a deletion on this client send their own command action.
    const auto pageScene = screen->getPageScene();
    const auto page = pageScene ? pageScene->getPageView() : nullptr;
    if (!page) return;
    const Guid widgetId(m_parameter);
    // The target says what holds the widget. If it is the page's id, the view named by m_parameter
    // leaves the page scene; otherwise the target is looked up as a widget view and m_parameter is
    // removed from that widget's children. An unknown target changes nothing.
    if (m_targetId == page->getId()) {
        pageScene->removeWidgetView(widgetId);
        return;
    }
    if (const auto holder = std::dynamic_pointer_cast<VLRender::View::WidgetView>(
            pageScene->findViewById(m_targetId)))
        if (const auto widget = holder->getWidget()) widget->removeChild(widgetId);
}

// The widget to delete is the one on show, so m_parameter and m_targetId play no part here.
void UICommand::deleteStandaloneWidget(ChannelBoard& board, VLRender::MainScreen& screen,
                                       VLRender::Scene::WidgetScene& scene) {
    const auto action = newCommandAction(kCommandDeleteWidget);
    const auto view = scene.getWidgetView();
    if (!view) {
        if (const auto logger = board.getLogger())
            logger->info("command delete not get widget id error...");
        return;
    }
    const Guid widgetId = view->getId();
    // Closing gives the view back to its page, so the removal from the page scene has to come
    // after it.
    screen.closeWidgetScene();
    const auto pageScene = screen.getPageScene();
    if (!pageScene) return;
    pageScene->removeWidgetView(widgetId);
    if (const auto page = pageScene->getPageView()) action->setTargetId(page->getId());
    action->setCommandParameter(widgetId.str());
    action->sync();
}

void UICommand::deleteReceivedInStandalone(ChannelBoard& board, VLRender::MainScreen& screen,
                                           VLRender::Scene::WidgetScene& scene) {
    const Guid widgetId(m_parameter);
    const auto view = scene.getWidgetView();
    if (!view) {
        if (const auto logger = board.getLogger())
            logger->info("command delete not get widget id error...");
        return;
    }
    // The scene closes only for its own widget. If widget A is shown alone and a deletion of B on
    // the same page arrives, A stays open while B leaves the page scene below.
    if (view->getId() == widgetId) screen.closeWidgetScene();
    const auto pageScene = screen.getPageScene();
    const auto page = pageScene ? pageScene->getPageView() : nullptr;
    if (!page) return;
    if (m_targetId == page->getId()) {
        pageScene->removeWidgetView(widgetId);
        return;
    }
    // A text block lying on the widget shown alone.
    if (const auto widget = view->getWidget()) widget->removeChild(widgetId);
    // Model and view are handled separately: the child has left the widget's model above, and here
    // its view leaves the widget scene, if it has one there.
    if (const auto root = scene.getRootView())
        if (const auto child = root->findViewById(widgetId)) child->remove();
}

std::shared_ptr<VLRender::Scene::WidgetScene> UICommand::standaloneScene() {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getCurrentScene() : nullptr;
    // The check is on the current scene, so callers can read null as "no widget is shown alone"
    // and take the page route or do nothing.
    if (!scene || scene->getSceneType() != VLRender::Scene::BaseScene::kWidgetScene) return nullptr;
    return screen->getWidgetScene();
}

std::shared_ptr<CommandAction> UICommand::newCommandAction(int code) {
    auto action = makeCommandAction();
    // No data model stands behind a command, hence the null target. The caller fills in the
    // parameter and target and must call sync itself.
    action->initLocal(nullptr);
    action->setCommandCode(code);
    return action;
}

}  // namespace VLCore::Command
