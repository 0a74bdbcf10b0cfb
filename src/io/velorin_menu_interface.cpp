/*
 * Carries the application's tool bar and menu actions to the channel board. Commands are queued on
 * the board as objects, while modes, ink, background and zoom are set on it directly. The board is
 * fetched on each call, and without one an action is dropped and the zoom reads as its default.
 */
#include "io/velorin_menu_interface.h"

#include "core/command/ui_command.h"
#include "core/hub/channel_board.h"
#include "core/number_text.h"
#include "render/scene/main_screen.h"
#include "render/view/widget_view.h"

#include <memory>

namespace VLIO {

VelorinMenuInterface& VelorinMenuInterface::instance() {
    static VelorinMenuInterface facade;
    return facade;
}

void VelorinMenuInterface::sendUICommand(int kind, std::string argument) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto command = std::make_shared<VLCore::Command::UICommand>();
    command->setType(kind);
    // Going to a page is the one kind that is broadcast and carries a number: the argument "12" is
    // stored as 12. The other kinds keep their argument as text.
    if (kind == VLCore::Command::kGoToPage) {
        command->setBroadcast(true);
        command->setIntParameter(VLCore::leadingInt(argument));
    } else {
        command->setParameter(argument);
    }
    board->postUICommand(std::move(command));
}

void VelorinMenuInterface::setEditMode(int ignored, int mode) {
    if (const auto board = VLCore::getChannelBoard()) board->setEditMode(ignored, mode);
}

// The first argument is unused. The style is taken by reference, so the board's own ink changes. A
// size of 0 or less keeps the present thickness, though the colour is still set.
void VelorinMenuInterface::setInkStyle(int, const std::string& colour, int size) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto& ink = board->getInkStyle();
    ink.setStrokeColor(colour);
    if (size > 0) ink.setStrokeThickness(static_cast<float>(size));
}

void VelorinMenuInterface::setBackgroundColor(std::string colour) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    // The style has to take its copy first, because the next line moves the text away.
    board->getBoardStyle().background = colour;
    board->changeBackground(std::move(colour));
}

float VelorinMenuInterface::getZoomScale() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getZoomScale() : VLCore::ChannelBoard::kDefaultZoomScale;
}

void VelorinMenuInterface::setZoomLevel(float scale) {
    if (const auto board = VLCore::getChannelBoard()) board->setZoomScale(scale);
}

void VelorinMenuInterface::moveToPreviousArea() {
    if (const auto board = VLCore::getChannelBoard()) board->moveToPreviousArea();
}

void VelorinMenuInterface::moveToNextRow() {
    if (const auto board = VLCore::getChannelBoard()) board->moveToNextRow();
}

void VelorinMenuInterface::moveToNextArea() {
    if (const auto board = VLCore::getChannelBoard()) board->moveToNextArea();
}

// Leaving is done by the view that is shown alone; with no board, screen or such view, nothing
// happens.
void VelorinMenuInterface::exitSingleView() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (const auto view = screen ? screen->getStandaloneWidgetView() : nullptr)
        view->exitStandalone();
}

}  // namespace VLIO
