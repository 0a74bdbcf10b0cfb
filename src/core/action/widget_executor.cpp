#include "core/action/widget_executor.h"

#include "core/action/widget_action.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"

namespace VLCore {
namespace {

std::shared_ptr<DataModel::Page> topicPage() {
    const DataHub* hub = DataHub::instance();
    const auto topic = hub ? hub->getTopic() : nullptr;
    return topic ? topic->getPage() : nullptr;
}

}  // namespace

bool WidgetExecutor::bind(BaseAction* action) {
    BaseExecutor::bind(action);
    const auto page = topicPage();
    return !page || !action || page->getId() == action->getPageId();
}

bool WidgetExecutor::execute() {
    auto* action = static_cast<WidgetAction*>(getAction());
    const DataHub* hub = DataHub::instance();
    const auto topic = hub ? hub->getTopic() : nullptr;
    if (!action || !topic) {
        cancel();
        return false;
    }
    const auto page = topic->getPage();
    if (!page) return true;
    // Turned away since it was bound: the page brings its widgets again when it is shown.
    // A widget that failed to read is never placed half made.
    if (page->getId() != action->getPageId() || !apply(*action, page)) {
        cancel();
        return false;
    }
    finish();
    return true;
}

bool WidgetExecutor::apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page) {
    const auto widget = action.getWidget();
    if (!widget) return false;
    widget->setParentId(action.getTargetId());
    const auto board = getChannelBoard();
    if (widget->getModelType() == DataModel::kModelTextWidget) {
        // The board updates the block of that id or places it, on the page or on its widget.
        if (board) board->applyTextWidget(widget);
        return true;
    }
    // One id names one widget: a placement received again (a replay after a reconnect) leaves
    // the widget there, wherever it has moved since, instead of adding a second that never moves.
    if (page->findChild(widget->getId())) return true;
    // A widget past the page's bound is refused: it counts as done.
    if (!page->addWidget(widget)) return true;
    if (board) board->addWidgetView(page->getId(), widget);
    return true;
}

}  // namespace VLCore
