/*
 * Opens or closes a stream's video widget, as m_type says; another type does nothing. Closing
 * reads the stream name as the widget's id and uses it to find the view. It leaves the standalone
 * scene and clears the selection if they hold that view, removes it from the page scene, and sends
 * a delete action when announced.
 */
#include "core/command/live_command.h"

#include "core/action/command_action.h"
#include "core/hub/channel_board.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/handle_container_view.h"
#include "render/view/single_page_view.h"
#include "render/view/widget_view.h"

namespace VLCore::Command {

void LiveCommand::execute() {
    const auto board = getChannelBoard();
    if (!board) return;
    if (m_type == kOpen)
        board->insertVideoWidget(std::string(), m_streamName, 0, 0, m_rect, m_announced);
    if (m_type == kClose) close(*board);
}

void LiveCommand::close(ChannelBoard& board) {
    const Guid widgetId(m_streamName);
    const auto screen = board.getMainScreen();
    if (!screen || !screen->getCurrentScene()) return;
    board.setWidgetHandlesEnabled(true);
    if (const auto alone = screen->getStandaloneWidgetView())
        if (alone->getId() == widgetId) screen->closeWidgetScene();
    const auto scene = screen->getPageScene();
    const auto view = scene ? scene->getPageView() : nullptr;
    if (!view) return;
    const auto handles = view->getHandleContainerView();
    // The selection is checked for null first, because no selection and no view found would
    // otherwise compare equal. This runs before the removal, as the lookup needs the view still in
    // the scene.
    if (handles && handles->getSelectedView() &&
        handles->getSelectedView() == scene->findViewById(widgetId))
        handles->clearSelection();
    scene->removeWidgetView(widgetId);
    if (!m_announced) return;
    const auto action = makeCommandAction();
    action->initLocal(nullptr);
    action->setCommandCode(kCommandDeleteWidget);
    action->setTargetId(view->getId());
    action->setCommandParameter(widgetId.str());
    action->sync();
}

}  // namespace VLCore::Command

namespace VLCore {

std::shared_ptr<Command::LiveCommand> makeLiveCommand() {
    return std::make_shared<Command::LiveCommand>();
}

}  // namespace VLCore
