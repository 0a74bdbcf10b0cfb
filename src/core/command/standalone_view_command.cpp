#include "core/command/standalone_view_command.h"

#include "core/hub/channel_board.h"
#include "render/scene/main_screen.h"

namespace VLCore::Command {

void StandaloneViewCommand::execute() {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen) return;
    // Meanwhile only the text blocks on the widget shown alone take handles.
    screen->setWidgetHandlesEnabled(!m_open);
    if (m_open)
        screen->openWidgetScene(m_view);
    else
        screen->closeWidgetScene();
}

}  // namespace VLCore::Command
