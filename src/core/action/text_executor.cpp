#include "core/action/text_executor.h"

#include "core/action/text_action.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "core/matrix4.h"
#include "render/scene/main_screen.h"
#include "render/view/text_view.h"
#include "render/view/widget_container_view.h"

#include <mutex>

namespace VLCore {
namespace {

std::shared_ptr<VLRender::MainScreen> mainScreen() {
    const auto board = getChannelBoard();
    return board ? board->getMainScreen() : nullptr;
}

// The block as this board holds it, on the page or on the widget it lies on.
std::shared_ptr<DataModel::TextWidget> heldBlock(DataModel::Page& page,
                                                 const DataModel::TextWidget& text) {
    if (text.getParentId() == page.getId())
        return std::dynamic_pointer_cast<DataModel::TextWidget>(page.findChild(text.getId()));
    const auto parent = page.findChild(text.getParentId());
    if (!parent) return nullptr;
    for (const auto& child : parent->getChildren())
        if (child->getId() == text.getId())
            return std::dynamic_pointer_cast<DataModel::TextWidget>(child);
    return nullptr;
}

}  // namespace

bool TextExecutor::apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page) {
    const auto text = static_cast<TextAction&>(action).getTextWidget();
    if (!text) return true;
    text->setParentId(action.getTargetId());
    const auto held = heldBlock(*page, *text);
    std::unique_lock<std::mutex> editing;
    if (held) editing = std::unique_lock<std::mutex>(held->editLock());
    // An edit older than the one shown is passed over: every board ends with the same edit
    // whichever order two people's edits arrive in.
    if (held && !DataModel::supersedes(text->getEditStamp(), held->getEditStamp())) return true;
    if (text->getParentId() == page->getId()) {
        if (held && text->getEditStamp().isSet()) held->setEditStamp(text->getEditStamp());
        showOnPage(*text);
        return true;
    }
    if (const auto parent = page->findChild(text->getParentId())) {
        parent->removeChild(text->getId());
        parent->addChild(text);
    }
    showOnStandaloneWidget(text);
    return true;
}

void TextExecutor::showOnPage(DataModel::TextWidget& text) {
    const auto screen = mainScreen();
    const auto view = std::dynamic_pointer_cast<VLRender::View::TextView>(
        screen ? screen->findViewById(text.getId()) : nullptr);
    if (view) showText(*view, text);
}

void TextExecutor::showOnStandaloneWidget(const std::shared_ptr<DataModel::TextWidget>& text) {
    const auto screen = mainScreen();
    const auto container = screen ? screen->getStandaloneContainer(text->getParentId()) : nullptr;
    const auto view = container ? container->findTextView(text->getId()) : nullptr;
    if (!view) return;
    // The sender's model learns where the block was dragged only when its scene closes; the
    // moves that reached this view are the newer place.
    const Matrix4 placed = view->getLocalTransform().getMatrix();
    view->bindWidget(text);
    view->setTransform(placed);
    text->assignTransform(placed);
    showText(*view, *text);
}

void TextExecutor::showText(VLRender::View::TextView& view, DataModel::TextWidget& text) {
    view.setBounds(text.getBounds());
    view.updateText(text.getBgColor(), text.getTextColor(), text.getText(), text.getFontSize(),
                    false);
    view.invalidate(true);
}

}  // namespace VLCore
