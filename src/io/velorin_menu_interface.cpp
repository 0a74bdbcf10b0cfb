#include "io/velorin_menu_interface.h"

#include "core/command/ui_command.h"
#include "core/hub/channel_board.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace VLIO {

void VelorinMenuInterface::sendUICommand(int kind, std::string argument) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto command = std::make_shared<VLCore::Command::UICommand>();
    command->setType(kind);
    if (kind == VLCore::Command::kGoToPage) {
        command->setBroadcast(true);
        // As atoi reads it, without its undefined overflow.
        const long number = std::strtol(argument.c_str(), nullptr, 10);
        command->setIntParameter(static_cast<int>(std::clamp<long>(
            number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    } else {
        command->setParameter(argument);
    }
    board->postUICommand(std::move(command));
}

void VelorinMenuInterface::setEditMode(int ignored, int mode) {
    if (const auto board = VLCore::getChannelBoard()) board->setEditMode(ignored, mode);
}

void VelorinMenuInterface::setInkStyle(int, const std::string& colour, int size) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto& ink = board->getInkStyle();
    ink.setStrokeColor(colour);
    if (size > 0) ink.setStrokeThickness(static_cast<float>(size));
}

void VelorinMenuInterface::setBackgroundColor(std::string colour) {
    if (const auto board = VLCore::getChannelBoard())
        board->getBoardStyle().background = std::move(colour);
}

float VelorinMenuInterface::getZoomScale() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getZoomScale() : VLCore::ChannelBoard::kDefaultZoomScale;
}

void VelorinMenuInterface::setZoomLevel(float scale) {
    if (const auto board = VLCore::getChannelBoard()) board->setZoomScale(scale);
}

}  // namespace VLIO
