#include "core/command/ui_command.h"

#include "core/action/command_action.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/hub/topic_monitor.h"
#include "core/log/logger.h"
#include "render/scene/main_screen.h"

namespace VLCore::Command {

void UICommand::execute() {
    switch (m_kind) {
        case kEnterZoomView:
        case kLeaveZoomView:
            setWidgetHandles(m_kind == kLeaveZoomView);
            break;
        case kNextPage:
        case kPreviousPage:
        case kNewPage:
            requestBoardPage();
            break;
        case kGoToPage:
            // A received document page turn reaches the office view; only the local board page
            // request is sent.
            if (m_broadcast) {
                const auto action = newCommandAction(kCommandPageChange);
                action->setCommandParameter(m_intParameter);
                action->sync();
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
        default:
            break;
    }
}

void UICommand::setWidgetHandles(bool enabled) {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen) return;
    board->setWidgetHandlesEnabled(enabled);
    if (enabled)
        screen->exitZoomMode();
    else
        screen->enterZoomMode();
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

std::shared_ptr<CommandAction> UICommand::newCommandAction(int code) {
    auto action = makeCommandAction();
    action->initLocal(nullptr);
    action->setCommandCode(code);
    return action;
}

}  // namespace VLCore::Command
