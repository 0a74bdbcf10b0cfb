#include "render/gesture/base_gesture_model.h"

#include "core/hub/channel_board.h"
#include "render/scene/main_screen.h"

namespace VLRender::Gesture {

void BaseGestureModel::begin(const VLCore::Guid&, int, const SingleTouchInfo&) {}

void BaseGestureModel::move(const SingleTouchInfo&) {}

void BaseGestureModel::bringTargetToFront(const VLCore::Guid& targetId) {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen) return;
    if (auto view = screen->findViewById(targetId)) screen->bringViewToFront(std::move(view), true);
}

}  // namespace VLRender::Gesture
