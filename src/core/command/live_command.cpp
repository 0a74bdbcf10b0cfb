#include "core/command/live_command.h"

#include "core/hub/channel_board.h"

namespace VLCore::Command {

void LiveCommand::execute() {
    const auto board = getChannelBoard();
    if (!board) return;
    if (m_type == kOpen) board->insertVideoWidget(std::string(), m_streamName, 0, 0, m_rect);
}

}  // namespace VLCore::Command

namespace VLCore {

std::shared_ptr<Command::LiveCommand> makeLiveCommand() {
    return std::make_shared<Command::LiveCommand>();
}

}  // namespace VLCore
