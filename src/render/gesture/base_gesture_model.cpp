/*
 * Common steps for the gesture models: resolving an id to its document model on the page shown,
 * raising the target's view, and stamping an action with target and page. All of them go through
 * the channel board, and where the board, page or screen is absent they return empty or leave that
 * step out.
 */
#include "render/gesture/base_gesture_model.h"

#include "core/action/base_action.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/single_page_view.h"

namespace VLRender::Gesture {

void BaseGestureModel::begin(const VLCore::Guid&, int, const SingleTouchInfo&) {}

void BaseGestureModel::move(const SingleTouchInfo&) {}

std::shared_ptr<VLCore::DataModel::BaseModel> BaseGestureModel::findModel(const VLCore::Guid& id) {
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getShownPage() : nullptr;
    if (!page) return nullptr;
    // The page is not its own child, so its id is compared before the widgets are searched.
    if (page->getId() == id) return page;
    return page->findChild(id);
}

void BaseGestureModel::bringTargetToFront(const VLCore::Guid& targetId) {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    if (!screen) return;
    if (auto view = screen->findViewById(targetId)) screen->bringViewToFront(std::move(view), true);
}

void BaseGestureModel::stampOnPageShown(VLCore::BaseAction& action, const VLCore::Guid& targetId) {
    // Stamping comes first so that the page id set below is the one that stays.
    action.stamp(targetId);
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getPageScene() : nullptr;
    const auto shown = scene ? scene->getPageView() : nullptr;
    // Before a page is shown the topic's page is all there is.
    if (shown && shown->getId().isValid()) action.setPageId(shown->getId());
}

}  // namespace VLRender::Gesture
