#include "core/command/ui_command.h"

#include "core/action/command_action.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/hub/topic_monitor.h"
#include "core/log/logger.h"
#include "io/app_notify.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/office_view.h"
#include "render/view/single_page_view.h"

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
            if (const auto board = getChannelBoard()) board->onTopicChanged(TopicMonitor::kPageSet);
            break;
        case kInsertPageAtFront:
        case kInsertPageAfter: {
            const auto action = newCommandAction(kCommandInsertPage);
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
        case kDeleteWidget:
            deleteWidget();
            break;
        case kSetBackground:
            if (const auto view = pageView()) {
                view->setBackgroundColor(VLRender::View::SinglePageView::parseBackground(m_parameter, {}));
                notify_background_color_changed(m_parameter);
            }
            break;
        case kClearPage:
            if (const auto view = pageView()) {
                view->clear();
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
    const auto action = newCommandAction(kCommandPageChange);
    const auto page = board->getCurrentPage();
    if (!page) {
        if (const auto logger = board->getLogger())
            logger->info("command page down not get page id error...");
        return;
    }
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
    const auto alone = screen->getStandaloneWidgetView();
    if (alone && alone->getId() == m_targetId) notify_doc_page_number_changed(alone->getMenuInfo());
}

std::shared_ptr<VLRender::View::SinglePageView> UICommand::pageView() {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getPageScene() : nullptr;
    return scene ? scene->getPageView() : nullptr;
}

void UICommand::deleteWidget() {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen || !screen->getCurrentScene()) return;
    board->setWidgetHandlesEnabled(true);
    // The posters of a deletion on this client send their own command action. Children of
    // widgets and widgets shown alone come with the widget views.
    const auto scene = screen->getPageScene();
    const auto view = scene ? scene->getPageView() : nullptr;
    if (view && m_targetId == view->getId()) scene->removeWidgetView(Guid(m_parameter));
}

std::shared_ptr<CommandAction> UICommand::newCommandAction(int code) {
    auto action = makeCommandAction();
    action->initLocal(nullptr);
    action->setCommandCode(code);
    return action;
}

}  // namespace VLCore::Command
