#include "core/action/text_executor.h"

#include "core/action/text_action.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "render/scene/main_screen.h"
#include "render/view/text_view.h"

namespace VLCore {

bool TextExecutor::apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page) {
    const auto text = static_cast<TextAction&>(action).getTextWidget();
    if (!text) return true;
    text->setParentId(action.getTargetId());
    if (text->getParentId() == page->getId()) {
        showOnPage(*text);
        return true;
    }
    if (const auto parent = page->findChild(text->getParentId())) {
        parent->removeChild(text->getId());
        parent->addChild(text);
    }
    return true;
}

void TextExecutor::showOnPage(DataModel::TextWidget& text) {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto view = std::dynamic_pointer_cast<VLRender::View::TextView>(
        screen ? screen->findViewById(text.getId()) : nullptr);
    if (!view) return;
    view->setBounds(text.getBounds());
    view->updateText(text.getBgColor(), text.getTextColor(), text.getText(), text.getFontSize(),
                     false);
    view->invalidate(true);
}

}  // namespace VLCore
